// TracePathMacro.h: expansion of rule paths: the "<?(csidl)...>", "<?(sid)>", "<?(reg)...>" and
// "<?(ini)...>" macros, then environment references, "." / ".." segments and "/" separators.
#pragma once

#include <windows.h>

#include <string>

// Expands path into out. view64 is read only by "(reg)" (TRUE opens keys in the 64-bit view);
// keyFlag is written only by "(reg)": FALSE when the key's 64-bit state could not be had, else
// that state. On failure returns FALSE and leaves out untouched.
BOOL ExpandTracePath(std::wstring& out, const BOOL& view64, std::wstring path, BOOL& keyFlag);
