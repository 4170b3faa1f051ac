// RegistryRoots.cpp: CRegistryRoots.
#include "TraceAtoms/RegistryRoots.h"

namespace {

struct RootName {
    const wchar_t* full;
    const wchar_t* shortName;
    HKEY key;
};

const RootName kRoots[] = {
    {L"HKEY_CURRENT_USER", L"HKCU", HKEY_CURRENT_USER},
    {L"HKEY_LOCAL_MACHINE", L"HKLM", HKEY_LOCAL_MACHINE},
    {L"HKEY_CLASSES_ROOT", L"HKCR", HKEY_CLASSES_ROOT},
    {L"HKEY_USERS", L"HKU", HKEY_USERS},
    {L"HKEY_CURRENT_CONFIG", L"HKCC", HKEY_CURRENT_CONFIG},
};

bool SameName(const std::wstring& text, const wchar_t* name) {
    return ::CompareStringOrdinal(text.c_str(), static_cast<int>(text.size()), name, -1, TRUE) ==
           CSTR_EQUAL;
}

const RootName* FindRoot(const std::wstring& path, size_t* rootChars) {
    const size_t slash = path.find(L'\\');
    *rootChars = slash == std::wstring::npos ? path.size() : slash;
    const std::wstring first = path.substr(0, *rootChars);
    for (const RootName& root : kRoots)
        if (SameName(first, root.full) || SameName(first, root.shortName)) return &root;
    return nullptr;
}

}  // namespace

HKEY CRegistryRoots::Split(const std::wstring& path, std::wstring* subKey) {
    size_t rootChars = 0;
    const RootName* root = FindRoot(path, &rootChars);
    if (!root) return nullptr;
    *subKey = rootChars < path.size() ? path.substr(rootChars + 1) : std::wstring();
    return root->key;
}

std::wstring CRegistryRoots::Canonical(const std::wstring& path) {
    size_t rootChars = 0;
    const RootName* root = FindRoot(path, &rootChars);
    return root ? root->full + path.substr(rootChars) : path;
}
