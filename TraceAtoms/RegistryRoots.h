// RegistryRoots.h: CRegistryRoots, the root of a registry path as rules write it, in its full
// name ("HKEY_CURRENT_USER\...") or its short one ("HKCU\..."), compared without regard to case.
#pragma once

#include <windows.h>

#include <string>

class CRegistryRoots {
public:
    // The root key of path and, in *subKey, the rest after the root's "\" (empty for the root
    // alone); null for a path whose first name is no root.
    static HKEY Split(const std::wstring& path, std::wstring* subKey);
    // The path with its root in the full name, so that two spellings of one key compare equal;
    // the path as given when its first name is no root.
    static std::wstring Canonical(const std::wstring& path);
};
