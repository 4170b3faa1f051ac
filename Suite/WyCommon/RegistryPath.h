// RegistryPath.h: registry key paths written as "ROOT\sub\key", with ROOT one of the root
// names of the table in RegistryPath.cpp (exact upper case, long or short form).
#pragma once

#include <windows.h>

#include <string>

namespace WyRegistryPath {

// Splits keyPath into its root key and the part after the first backslash (empty for a bare
// root or "ROOT\"). False for an unknown root; the outputs are then untouched.
bool Split(const wchar_t* keyPath, HKEY* root, std::wstring* subKey);
// Opens keyPath with access passed through unchanged (KEY_WOW64_64KEY included). Returns the
// Win32 error; *out is null unless it succeeds.
LONG OpenKey(const wchar_t* keyPath, REGSAM access, HKEY* out);

}  // namespace WyRegistryPath
