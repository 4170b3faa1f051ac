// PathUtils.h: path canonicalisation, containment and folder creation for the library's
// exports. Paths are UTF-16 and may exceed MAX_PATH.
#pragma once

#include <windows.h>

#include <string>

namespace WyPath {

// "X:\..." or "X:/...": a path that names the same place whatever the current folder is.
bool IsDriveAbsolute(const wchar_t* path);
// GetFullPathNameW of path: "." and ".." resolved, "/" turned into "\". False on failure.
bool Canonicalize(const wchar_t* path, std::wstring* full);
// True when full (canonical) lies below folder (canonical, no trailing backslash) and is not
// the folder itself; compared case-insensitively, as the file system does.
bool IsStrictlyInside(const std::wstring& full, const std::wstring& folder);
// The "\\?\" form of a canonical path that is too long for the plain Win32 calls.
std::wstring ToLongForm(const std::wstring& full);
bool IsDirectory(const std::wstring& path);
// Creates folder and every missing parent; true when the folder exists afterwards.
bool CreateFolderTree(const wchar_t* folder);

}  // namespace WyPath
