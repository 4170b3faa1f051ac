// ProductFolders.cpp: the product's folders and settings (see ProductFolders.h).
#include "ProductFolders.h"

#include <shlobj.h>

#include <vector>

#include "UniqueHandle.h"

namespace WyProduct {

const wchar_t kMachineKey[] = L"SOFTWARE\\Halvorn\\Sweepkit";
const wchar_t kUserKey[] = L"Software\\Halvorn\\Sweepkit";

namespace {

void TrimTrailingBackslashes(std::wstring* dir) {
    // Keep the backslash of a drive root ("C:\"), which names a different folder without it.
    while (dir->size() > 3 && dir->back() == L'\\') dir->pop_back();
}

// A string value (REG_SZ or REG_EXPAND_SZ, expanded) of an open key; false when absent/empty.
bool ReadStringValue(HKEY key, const wchar_t* name, std::wstring* text) {
    DWORD bytes = 0;
    // With expansion on, RRF_RT_REG_SZ takes REG_EXPAND_SZ too (RRF_RT_REG_EXPAND_SZ would be
    // refused without RRF_NOEXPAND).
    const DWORD flags = RRF_RT_REG_SZ;
    if (RegGetValueW(key, nullptr, name, flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return false;
    // The value may grow between the two calls; retry a few times with the size reported.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        LONG rc = RegGetValueW(key, nullptr, name, flags, nullptr, buffer.data(), &bytes);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) return false;
        buffer.back() = L'\0';
        text->assign(buffer.data());
        return !text->empty();
    }
    return false;
}

}  // namespace

bool IsWow64() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool GetCommonAppData(std::wstring* dir) {
    wchar_t path[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return false;
    dir->assign(path);
    TrimTrailingBackslashes(dir);
    return !dir->empty();
}

bool GetDataDir(std::wstring* dir) {
    std::wstring root;
    if (!GetCommonAppData(&root)) return false;
    *dir = root + L"\\Halvorn\\Sweepkit";
    return true;
}

bool GetTextFileDir(std::wstring* dir) {
    std::wstring root;
    if (!GetCommonAppData(&root)) return false;
    *dir = root + L"\\HALVORN\\SWEEPKIT";
    return true;
}

bool GetModuleFolder(std::wstring* dir) {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&GetModuleFolder), &self))
        return false;
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return false;
        if (length < path.size()) {
            std::wstring full(path.data(), length);
            size_t slash = full.find_last_of(L'\\');
            if (slash == std::wstring::npos) return false;
            dir->assign(full, 0, slash);
            TrimTrailingBackslashes(dir);
            return !dir->empty();
        }
        if (path.size() >= 32768) return false;
        path.resize(path.size() * 2);
    }
}

bool GetInstallDir(std::wstring* dir) {
    REGSAM access = KEY_QUERY_VALUE | (IsWow64() ? KEY_WOW64_64KEY : 0);
    UniqueKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMachineKey, 0, access, key.put()) == ERROR_SUCCESS) {
        std::wstring value;
        if (ReadStringValue(key.get(), L"InstallDir", &value)) {
            TrimTrailingBackslashes(&value);
            *dir = value;
            return true;
        }
    }
    return GetModuleFolder(dir);
}

DWORD ReadUserSetting(const wchar_t* name, DWORD fallback) {
    DWORD value = 0;
    DWORD bytes = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, kUserKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                     &bytes) != ERROR_SUCCESS)
        return fallback;
    return value;
}

}  // namespace WyProduct
