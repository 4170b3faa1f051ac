// RegistryRoots.h: the root of a registry path as rules and cleaner files write it, in its full
// name ("HKEY_CURRENT_USER\...") or its short one ("HKCU\..."), compared without regard to case.
#pragma once

#include <windows.h>

#include <string>

namespace WyRegistryRoots {

struct RootName {
    const wchar_t* full;
    const wchar_t* shortName;
    HKEY key;
};

// The root that path starts with and, in *rootChars, the length of its name; null for a path
// whose first name is no root.
inline const RootName* Find(const std::wstring& path, size_t* rootChars) {
    static const RootName kRoots[] = {
        {L"HKEY_CURRENT_USER", L"HKCU", HKEY_CURRENT_USER},
        {L"HKEY_LOCAL_MACHINE", L"HKLM", HKEY_LOCAL_MACHINE},
        {L"HKEY_CLASSES_ROOT", L"HKCR", HKEY_CLASSES_ROOT},
        {L"HKEY_USERS", L"HKU", HKEY_USERS},
        {L"HKEY_CURRENT_CONFIG", L"HKCC", HKEY_CURRENT_CONFIG},
    };
    const size_t slash = path.find(L'\\');
    *rootChars = slash == std::wstring::npos ? path.size() : slash;
    const int chars = static_cast<int>(*rootChars);
    for (const RootName& root : kRoots) {
        if (::CompareStringOrdinal(path.c_str(), chars, root.full, -1, TRUE) == CSTR_EQUAL ||
            ::CompareStringOrdinal(path.c_str(), chars, root.shortName, -1, TRUE) == CSTR_EQUAL)
            return &root;
    }
    return nullptr;
}

// The root key of path and, in *subKey, the rest after the root's "\" (empty for the root
// alone); null for a path whose first name is no root.
inline HKEY Split(const std::wstring& path, std::wstring* subKey) {
    size_t rootChars = 0;
    const RootName* root = Find(path, &rootChars);
    if (!root) return nullptr;
    *subKey = rootChars < path.size() ? path.substr(rootChars + 1) : std::wstring();
    return root->key;
}

// The path with its root in the full name, so that two spellings of one key compare equal; the
// path as given when its first name is no root.
inline std::wstring Canonical(const std::wstring& path) {
    size_t rootChars = 0;
    const RootName* root = Find(path, &rootChars);
    return root ? root->full + path.substr(rootChars) : path;
}

}  // namespace WyRegistryRoots
