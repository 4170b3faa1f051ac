// LogExHolder.cpp: finding WyLogEx.dll, the process-wide holder, and the guard around every
// call into the library's log object.
#include "Common/LogExHolder.h"

#include <shlwapi.h>

#include <cstdlib>
#include <cwchar>

#include "Common/ProcessUtils.h"
#include "Common/SehGuard.h"
#include "FinalPath.h"
#include "UniqueHandle.h"

namespace {

const wchar_t kLibraryName[] = L"WyLogEx.dll";
const wchar_t kLogObjectName[] = L"Global\\YmMaster{A70D9820-8CAC-4a7d-BE89-93C635017BBC}";
const wchar_t kExceptionStamp[] = L"LastException.dat";
// Leaves room for a backslash, the library's name and the terminator in MAX_PATH.
const size_t kMaxLibraryDir = 247;
const LONGLONG kPassOnInterval = 12 * 60 * 60;  // one passed-on fault per 12 hours
const LONG kDebuggerPassOns = 6;                 // faults shown to an attached debugger
const LONGLONG kUnixEpochAsFileTime = 116444736000000000LL;

LogExHolder g_holder;              // static storage: zero until built, never destroyed
volatile LONG g_holderState = 0;   // 0: not built, 1: being built, else &g_holder
LONG g_debuggerFaults = 0;         // faults passed on to a debugger so far

// Nothing to do at exit: the library stays loaded and its object is never released.
void DestroyHolder() {}

// folder + one backslash + name into path (MAX_PATH); false when it would not fit.
bool JoinPath(const wchar_t* folder, const wchar_t* name, wchar_t* path) {
    size_t length = wcslen(folder);
    bool slash = length > 0 && folder[length - 1] != L'\\';
    if (length + (slash ? 1 : 0) + wcslen(name) >= MAX_PATH) return false;
    wcscpy(path, folder);
    if (slash) wcscat(path, L"\\");
    wcscat(path, name);
    return true;
}

// Reads the stamp (a short or failed read counts as 0) and, when 12 hours have passed since
// it, writes now in its place. True only when the new stamp was written completely.
bool RenewExceptionStamp(const wchar_t* folder, LONGLONG now) {
    wchar_t hostFolder[MAX_PATH] = {};
    if (folder[0] == L'\0' && GetHostExeFolder(hostFolder)) folder = hostFolder;
    wchar_t path[MAX_PATH];
    if (!JoinPath(folder, kExceptionStamp, path)) return false;
    // A stamp that is a link to another file is not ours to write: the fault counts as handled.
    UniqueFile file(WyFinalPath::OpenFileItself(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ));
    if (!file) return false;
    LONGLONG stamp = 0;
    DWORD read = 0;
    if (!ReadFile(file.get(), &stamp, sizeof(stamp), &read, nullptr) || read != sizeof(stamp))
        stamp = 0;
    if (stamp > now - kPassOnInterval) return false;
    if (SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    DWORD written = 0;
    return WriteFile(file.get(), &now, sizeof(now), &written, nullptr) &&
           written == sizeof(now);
}

}  // namespace

void LogExHolder::Build() {
    wchar_t hostFolder[MAX_PATH] = {};
    GetHostExeFolder(hostFolder);
    BuildFrom(hostFolder, nullptr);
}

void LogExHolder::BuildFrom(const wchar_t* hostFolder, const wchar_t* installFolder) {
    m_pLog = nullptr;
    m_bBroken = FALSE;
    lstrcpynW(m_szDir, hostFolder, MAX_PATH);
    SetModuleName();
    if (!TryLoadFromDir()) {
        wchar_t install[MAX_PATH] = {};
        bool found = installFolder ? (lstrcpynW(install, installFolder, MAX_PATH), true)
                                   : ReadInstallDir(install);
        if (found) {
            lstrcpynW(m_szDir, install, MAX_PATH);
            TryLoadFromDir();
        }
    }
    Init();
}

bool LogExHolder::TryLoadFromDir() {
    size_t length = wcslen(m_szDir);
    wchar_t path[MAX_PATH];
    if (length == 0 || length >= kMaxLibraryDir || !JoinPath(m_szDir, kLibraryName, path))
        return false;
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return false;
    auto getLog = reinterpret_cast<decltype(&GetWyLogEx)>(
        reinterpret_cast<void*>(GetProcAddress(module, "GetWyLogEx")));
    IWyLogEx* log = getLog ? getLog() : nullptr;
    if (!log) {
        FreeLibrary(module);
        return false;
    }
    m_pLog = log;  // the library stays loaded for the rest of the process
    return true;
}

void LogExHolder::SetModuleName() {
    HMODULE self = nullptr;
    wchar_t path[MAX_PATH] = {};
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&GetLogHolder), &self))
        GetModuleFileNameW(self, path, MAX_PATH);
    lstrcpynW(m_szModule, PathFindFileNameW(path), sizeof(m_szModule) / sizeof(wchar_t));
}

void LogExHolder::Init() {
    if (!m_pLog || m_bBroken) return;
    CallLibrary([this] { m_pLog->Init(kLogObjectName, m_szDir); });
}

BOOL LogExHolder::IsLevelEnabled(DWORD level) {
    if (!m_pLog || m_bBroken) return FALSE;
    BOOL enabled = FALSE;
    if (!CallLibrary([&] { enabled = m_pLog->IsLevelEnabled(level); })) return FALSE;
    return enabled;
}

void LogExHolder::Write(const LogExRecord* record) {
    if (!m_pLog || m_bBroken) return;
    CallLibrary([&] { m_pLog->Write(record); });
}

template <typename Call>
bool LogExHolder::CallLibrary(Call&& call) {
    if (WySeh::Guarded(call, [this](EXCEPTION_POINTERS*) { return OnFault(); })) return true;
    m_bBroken = TRUE;
    return false;
}

LONG LogExHolder::OnFault() {
    return DecideFault(IsDebuggerPresent() != FALSE, g_debuggerFaults, m_szDir, CurrentTime());
}

LONG LogExHolder::DecideFault(bool debuggerAttached, LONG& debuggerFaults, const wchar_t* folder,
                              LONGLONG now) {
    if (debuggerAttached) {
        if (debuggerFaults >= kDebuggerPassOns) return EXCEPTION_EXECUTE_HANDLER;
        ++debuggerFaults;
        return EXCEPTION_CONTINUE_SEARCH;
    }
    return RenewExceptionStamp(folder, now) ? EXCEPTION_CONTINUE_SEARCH
                                            : EXCEPTION_EXECUTE_HANDLER;
}

LONGLONG LogExHolder::CurrentTime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    return (static_cast<LONGLONG>(ticks.QuadPart) - kUnixEpochAsFileTime) / 10000000;
}

LogExHolder* GetLogHolder() {
    LONG state = InterlockedCompareExchange(&g_holderState, 1, 0);
    if (state == 0) {
        DWORD error = GetLastError();
        g_holder.Build();
        atexit(DestroyHolder);
        InterlockedExchange(&g_holderState,
                            static_cast<LONG>(reinterpret_cast<LONG_PTR>(&g_holder)));
        SetLastError(error);
        return &g_holder;
    }
    while (state == 1) {
        Sleep(0);
        state = g_holderState;
    }
    return reinterpret_cast<LogExHolder*>(static_cast<LONG_PTR>(state));
}
