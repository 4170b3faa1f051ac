// RegistryPath.cpp: the root name table and opening "ROOT\sub\key" paths (see RegistryPath.h).
#include "RegistryPath.h"

namespace WyRegistryPath {

namespace {

struct RootName {
    const wchar_t* name;
    HKEY key;
};

const RootName kRoots[] = {
    {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {L"HKLM", HKEY_LOCAL_MACHINE},
    {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {L"HKCU", HKEY_CURRENT_USER},
    {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {L"HKCR", HKEY_CLASSES_ROOT},
    {L"HKEY_USERS", HKEY_USERS},
    {L"HKU", HKEY_USERS},
    {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {L"HKCC", HKEY_CURRENT_CONFIG},
};

}  // namespace

bool Split(const wchar_t* keyPath, HKEY* root, std::wstring* subKey) {
    if (!keyPath) return false;
    const wchar_t* slash = wcschr(keyPath, L'\\');
    size_t rootLength = slash ? static_cast<size_t>(slash - keyPath) : wcslen(keyPath);
    for (const RootName& entry : kRoots) {
        if (wcslen(entry.name) != rootLength || wcsncmp(entry.name, keyPath, rootLength) != 0)
            continue;
        *root = entry.key;
        subKey->assign(slash ? slash + 1 : L"");
        return true;
    }
    return false;
}

LONG OpenKey(const wchar_t* keyPath, REGSAM access, HKEY* out) {
    if (!out) return ERROR_INVALID_PARAMETER;
    *out = nullptr;
    HKEY root = nullptr;
    std::wstring subKey;
    if (!Split(keyPath, &root, &subKey)) return ERROR_INVALID_PARAMETER;
    // An empty sub-key gives a handle of the root's own that the caller may close.
    return RegOpenKeyExW(root, subKey.c_str(), 0, access, out);
}

}  // namespace WyRegistryPath
