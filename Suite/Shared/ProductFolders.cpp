// ProductFolders.cpp: the product's folders and settings (see ProductFolders.h).
#include "ProductFolders.h"

#include <shlobj.h>

#include <vector>

#include "ProductInstallDir.h"
#include "ProductRegistry.h"

namespace WyProduct {

namespace {

void TrimTrailingBackslashes(std::wstring* dir) {
    // Keep the backslash of a drive root ("C:\"), which names a different folder without it.
    while (dir->size() > 3 && dir->back() == L'\\') dir->pop_back();
}

}  // namespace

bool GetCommonAppData(std::wstring* dir) {
    wchar_t path[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return false;
    dir->assign(path);
    TrimTrailingBackslashes(dir);
    return !dir->empty();
}

// Only builds the path: the folder may not exist yet. When the common folder cannot be found, *dir
// is left as it was.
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

// Passes its own address to find the module that contains this code, so a DLL gets its own folder
// and not that of the program that loaded it. The reference count stays unchanged, so there is no
// handle to free.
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
        // A length equal to the buffer size means the path was cut short, so only a smaller one is
        // accepted. The buffer then doubles from 260 to 520 and so on; the last attempt uses 33280
        // characters, after which the function gives up.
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

// The registry entry wins; the module's folder is looked up only when that read fails.
bool GetInstallDir(std::wstring* dir) {
    return WyRegistry::ReadInstallDir(dir) || GetModuleFolder(dir);
}

// RRF_RT_REG_DWORD makes a value of another type fail like a missing one, so the caller gets
// fallback in both cases.
DWORD ReadUserSetting(const wchar_t* name, DWORD fallback) {
    DWORD value = 0;
    DWORD bytes = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, WyRegistry::kProductKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                     &bytes) != ERROR_SUCCESS)
        return fallback;
    return value;
}

}  // namespace WyProduct
