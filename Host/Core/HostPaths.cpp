// HostPaths.cpp: WyHostPaths.
#include "HostPaths.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "ProductInstallDir.h"

namespace WyHostPaths {

namespace {

const wchar_t kRulesName[] = L"TraceClearReg.xml";
const wchar_t kProductFolder[] = L"Halvorn\\Sweepkit";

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

// The product's folder under the shell folder csidl; empty if that cannot be had.
std::wstring ProductFolderIn(int csidl) {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return std::wstring();
    return Join(folder, kProductFolder);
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

std::wstring DataFile(const wchar_t* name) {
    return Join(ProductFolderIn(CSIDL_COMMON_APPDATA), name);
}

std::wstring UserDataFolder() {
    return ProductFolderIn(CSIDL_APPDATA);
}

std::wstring DataRulesPath() {
    return DataFile(kRulesName);
}

std::wstring DefaultRulesPath() {
    return Join(ExeFolder(), kRulesName);
}

std::wstring InstallDir() {
    std::wstring dir;
    WyRegistry::ReadInstallDir(&dir);
    return dir;
}

LogLibraryPlace FindLogLibrary() {
    const std::wstring inHost = Join(ExeFolder(), L"WyLogEx.dll");
    if (FileThere(inHost)) return {inHost, L"host folder"};
    const std::wstring inInstall = Join(InstallDir(), L"WyLogEx.dll");
    if (!inInstall.empty() && FileThere(inInstall)) return {inInstall, L"install folder"};
    return {std::wstring(), nullptr};
}

}  // namespace WyHostPaths
