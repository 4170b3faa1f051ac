// TracePathMacro.h: expansion of rule paths: the "<?(csidl)...>", "<?(folder)...>", "<?(sid)>",
// "<?(reg)...>" and "<?(ini)...>" macros, then environment references, "." / ".." segments and
// "/" separators.
#pragma once

#include <windows.h>

#include <string>

// What an expanded path names. A file or folder path must come out absolute (a drive and "\",
// or "\\server\share\"): a relative one would be taken from the working folder or the drive's
// root, far from what the rule names.
enum class TracePathKind { kFile, kRegistryKey };

// Expands path into out. view64 is read only by "(reg)" (TRUE opens keys in the 64-bit view);
// keyFlag is written only by "(reg)": FALSE when the key's 64-bit state could not be had, else
// that state. A "(reg)" or "(ini)" macro without a value (missing key, value or file, an empty
// value or one too long) fails the expansion: leaving it out would widen the path. On failure
// returns FALSE and leaves out untouched.
BOOL ExpandTracePath(std::wstring& out, const BOOL& view64, std::wstring path, BOOL& keyFlag,
                     TracePathKind kind = TracePathKind::kFile);
