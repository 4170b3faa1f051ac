// ProcessUtils.cpp: host folder, sibling programs, install folder, HRESULT of the last error.
#include "Common/ProcessUtils.h"

#include <psapi.h>
#include <shlwapi.h>

#include <cwchar>
#include <vector>

#include "ProductInstallDir.h"
#include "UniqueHandle.h"

namespace {

// The suite's programs whose folder may hold the common library.
const wchar_t* const kSiblingNames[] = {L"Sweepkit.exe", L"SwkTray.exe", L"SwkRTP.exe"};

const DWORD kMaxProcesses = 1000;
const DWORD kQueryAndRead = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;  // 0x410

bool IsSiblingName(const wchar_t* name) {
    for (const wchar_t* sibling : kSiblingNames)
        if (lstrcmpiW(name, sibling) == 0) return true;
    return false;
}

// Base name of the process's main module, empty when it cannot be inspected.
std::wstring MainModuleName(HANDLE process, HMODULE* module) {
    DWORD needed = 0;
    if (!EnumProcessModules(process, module, sizeof(*module), &needed)) return std::wstring();
    wchar_t name[MAX_PATH] = {};
    if (!GetModuleBaseNameW(process, *module, name, MAX_PATH)) return std::wstring();
    return name;
}

}  // namespace

HRESULT HResultFromLastError() {
    LONG error = static_cast<LONG>(GetLastError());
    if (error <= 0) return static_cast<HRESULT>(error);
    return static_cast<HRESULT>((static_cast<DWORD>(error) & 0xFFFF) | (FACILITY_WIN32 << 16) |
                                0x80000000);
}

bool GetHostExeFolder(wchar_t* folder) {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (slash) *slash = L'\0';
    else path[0] = L'\0';
    lstrcpynW(folder, path, MAX_PATH);
    return true;
}

bool FindSiblingProcessFolder(std::wstring& folder) {
    std::vector<DWORD> ids(kMaxProcesses);
    DWORD bytes = 0;
    if (!EnumProcesses(ids.data(), kMaxProcesses * sizeof(DWORD), &bytes) || bytes == 0)
        return false;
    ids.resize(bytes / sizeof(DWORD));
    for (DWORD id : ids) {
        UniqueHandle process(OpenProcess(kQueryAndRead, FALSE, id));
        if (!process) continue;
        HMODULE module = nullptr;
        if (!IsSiblingName(MainModuleName(process.get(), &module).c_str())) continue;
        wchar_t path[MAX_PATH] = {};
        if (!GetModuleFileNameExW(process.get(), module, path, MAX_PATH)) continue;
        PathRemoveFileSpecW(path);
        folder = path;
        folder += L'\\';
        return true;
    }
    return false;
}

bool ReadInstallDir(wchar_t* folder) {
    std::wstring dir;
    // A folder cut to fit would name another folder.
    if (!WyRegistry::ReadInstallDir(&dir) || dir.size() >= MAX_PATH) return false;
    lstrcpynW(folder, dir.c_str(), MAX_PATH);
    return true;
}
