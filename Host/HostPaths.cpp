// HostPaths.cpp: WyHostPaths.
#include "HostPaths.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "UniqueHandle.h"

namespace WyHostPaths {

namespace {

const wchar_t kProductKey[] = L"SOFTWARE\\Halvorn\\Sweepkit";
const wchar_t kRulesName[] = L"TraceClearReg.xml";

bool FileThere(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Join(const std::wstring& folder, const wchar_t* name) {
    if (folder.empty()) return std::wstring();
    std::wstring path = folder;
    if (path.back() != L'\\') path += L'\\';
    return path + name;
}

}  // namespace

std::wstring ExeFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring DataRulesPath() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                  folder)))
        return std::wstring();
    return Join(Join(folder, L"Halvorn\\Sweepkit"), kRulesName);
}

std::wstring DefaultRulesPath() {
    return Join(ExeFolder(), kRulesName);
}

std::wstring InstallDir() {
    BOOL wow64 = FALSE;
    ::IsWow64Process(::GetCurrentProcess(), &wow64);
    UniqueKey key;
    REGSAM access = KEY_QUERY_VALUE | (wow64 ? KEY_WOW64_64KEY : 0);
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, access, key.put()) != ERROR_SUCCESS)
        return std::wstring();
    wchar_t value[MAX_PATH] = {};
    DWORD bytes = sizeof(value) - sizeof(wchar_t);  // keeps a terminator however it was stored
    DWORD type = 0;
    if (::RegQueryValueExW(key.get(), L"InstallDir", nullptr, &type,
                           reinterpret_cast<BYTE*>(value), &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    return value;
}

LogLibraryPlace FindLogLibrary() {
    const std::wstring inHost = Join(ExeFolder(), L"WyLogEx.dll");
    if (FileThere(inHost)) return {inHost, L"host folder"};
    const std::wstring inInstall = Join(InstallDir(), L"WyLogEx.dll");
    if (!inInstall.empty() && FileThere(inInstall)) return {inInstall, L"install folder"};
    return {std::wstring(), nullptr};
}

}  // namespace WyHostPaths
