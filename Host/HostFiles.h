// HostFiles.h: files the host reads whole, and its own files written whole: never through a
// link that stands at the name, and never half.
#pragma once

#include <windows.h>

#include <string>

namespace WyHostFiles {

const unsigned long long kAnySize = ~0ull;

// The "\\?\" form of a full path ("\\?\UNC\" for a share), which the system takes as it
// is: a name Windows cannot use (a trailing dot or blank) is looked up as itself, not as the
// name it would be cut to, and a path of any length goes through.
std::wstring LiteralForm(const std::wstring& path);

// The whole file at path in *bytes. false with *error, the system's error code
// (ERROR_FILE_TOO_LARGE for a file of more than limit bytes), when it cannot be read.
bool ReadWholeFile(const std::wstring& path, std::string* bytes, DWORD* error,
                   unsigned long long limit = kAnySize);

// Makes bytes the whole file at path: written beside it (path + ".new") and moved over it, so
// that a failed write leaves the old file whole, and a link at path is replaced, not written
// through. A leftover copy goes first, through a checked handle, and the copy is made only as
// a new name: a link in its place is neither written through nor deleted through. false with
// *why (what failed, without the path's role) on failure.
bool WriteFileReplacing(const std::wstring& path, const std::string& bytes, std::wstring* why);

}  // namespace WyHostFiles
