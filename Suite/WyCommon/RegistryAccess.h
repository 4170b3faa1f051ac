// RegistryAccess.h: the registry services WyCommon.dll exports, over "ROOT\sub\key" paths. A
// view flag picks the 64-bit view (KEY_WOW64_64KEY) when non-zero; it is read, never written.
// Nothing here creates a key.
#pragma once

#include <windows.h>

#include <list>
#include <string>

namespace WyRegistryAccess {

// The predefined handle of a root name ("HKEY_CURRENT_USER", "HKCU", ...).
bool GetRootKey(const wchar_t* rootName, HKEY* out);
// Text of a REG_SZ or REG_EXPAND_SZ value (not expanded), cut at its first null.
bool GetStringValue(const wchar_t* keyPath, const wchar_t* valueName, bool win64,
                    std::wstring* out);
// Names of the direct sub-keys of an open key, in the registry's order.
bool EnumSubKeys(HKEY key, std::list<std::wstring>* names);
bool KeyExists(const wchar_t* keyPath, bool win64);
bool ValueExists(const wchar_t* keyPath, const wchar_t* valueName, bool win64);
// Deletes exactly the named value; an empty name is the key's default value. A value that is
// gone already counts as deleted.
bool DeleteValue(const wchar_t* keyPath, const wchar_t* valueName, bool win64);
// Deletes root\subKey and everything below it. A symbolic-link key is deleted itself, never
// followed: its target lies outside the tree. An empty sub-key path is refused (it would name
// the root). A key that is gone already counts as deleted.
bool DeleteKeyTree(HKEY root, const wchar_t* subKey);

// Deletes the one key parent\name in view (it must have no sub-keys); a link key is deleted
// itself, never the key it leads to. A Win32 error code.
LONG DeleteOneKey(HKEY parent, const wchar_t* name, REGSAM view);

}  // namespace WyRegistryAccess
