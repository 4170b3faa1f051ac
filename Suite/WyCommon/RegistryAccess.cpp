// RegistryAccess.cpp: value and key services of WyCommon.dll (see RegistryAccess.h).
#include "RegistryAccess.h"

#include <vector>

#include "RegistryLink.h"
#include "UniqueHandle.h"

#include "RegistryPath.h"

namespace WyRegistryAccess {

namespace {

REGSAM View(bool win64) { return win64 ? KEY_WOW64_64KEY : 0; }

bool Open(const wchar_t* keyPath, REGSAM access, bool win64, UniqueKey* key) {
    return WyRegistryPath::OpenKey(keyPath, access | View(win64), key->put()) == ERROR_SUCCESS;
}

}  // namespace

bool GetRootKey(const wchar_t* rootName, HKEY* out) {
    if (!rootName || !out) return false;
    std::wstring subKey;
    HKEY root = nullptr;
    if (!WyRegistryPath::Split(rootName, &root, &subKey) || !subKey.empty()) return false;
    *out = root;
    return true;
}

bool GetStringValue(const wchar_t* keyPath, const wchar_t* valueName, bool win64,
                    std::wstring* out) {
    UniqueKey key;
    if (!out || !Open(keyPath, KEY_QUERY_VALUE, win64, &key)) return false;
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // One spare character: a value stored without its terminator still reads as text.
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = bytes;
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &size) != ERROR_SUCCESS)
        return false;
    out->assign(text.data());
    return true;
}

bool EnumSubKeys(HKEY key, std::list<std::wstring>* names) {
    if (!names) return false;
    names->clear();
    wchar_t name[256];  // a key name has at most 255 characters
    for (DWORD index = 0;; ++index) {
        DWORD length = ARRAYSIZE(name);
        LONG rc = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) return true;
        if (rc != ERROR_SUCCESS) return false;
        names->emplace_back(name, length);
    }
}

bool KeyExists(const wchar_t* keyPath, bool win64) {
    UniqueKey key;
    return Open(keyPath, KEY_QUERY_VALUE, win64, &key);
}

bool ValueExists(const wchar_t* keyPath, const wchar_t* valueName, bool win64) {
    UniqueKey key;
    if (!valueName || !Open(keyPath, KEY_QUERY_VALUE, win64, &key)) return false;
    return RegQueryValueExW(key.get(), valueName, nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

bool DeleteValue(const wchar_t* keyPath, const wchar_t* valueName, bool win64) {
    HKEY root = nullptr;
    std::wstring subKey;
    if (!valueName || !WyRegistryPath::Split(keyPath, &root, &subKey)) return false;
    // Name by name, each key as itself: a link key on the way would lead to another value.
    const UniqueKey key =
        WyRegistryLink::OpenKeyPathItself(root, subKey, KEY_SET_VALUE | View(win64));
    if (!key) return false;
    LONG rc = RegDeleteValueW(key.get(), valueName);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

LONG DeleteOneKey(HKEY parent, const wchar_t* name, REGSAM view) {
    // The keys above it name by name, each as itself, and the key through its own handle: a link
    // key is deleted itself, never followed, wherever it stands on the path.
    if (!name || !*name) return ERROR_INVALID_PARAMETER;  // it would name parent itself
    std::wstring last;
    const UniqueKey above =
        WyRegistryLink::OpenParentItself(parent, name, KEY_QUERY_VALUE | view, &last);
    if (!above) return static_cast<LONG>(::GetLastError());
    UniqueKey key;
    const LONG rc =
        WyRegistryLink::OpenAsLink(above.get(), last.c_str(), KEY_QUERY_VALUE | DELETE | view, &key);
    return rc != ERROR_SUCCESS ? rc : WyRegistryLink::DeleteOpenKey(key.get());
}

bool DeleteKeyTree(HKEY root, const wchar_t* subKey) {
    if (!root || !subKey || !*subKey) return false;
    std::wstring last;
    const UniqueKey above = WyRegistryLink::OpenParentItself(root, subKey, KEY_QUERY_VALUE, &last);
    if (!above) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    const LONG rc = WyRegistryLink::DeleteTreeItself(above.get(), last.c_str(), 0);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

}  // namespace WyRegistryAccess
