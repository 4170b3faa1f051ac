// WyCommon.cpp: finds and loads WyCommon.dll once per process, resolves its exports by name and
// caches each one that resolved.
#include "Common/WyCommonlib/WyCommon.h"

#include <map>

#include "Common/ProcessUtils.h"
#include "Common/SehGuard.h"
#include "Common/WyLog.h"

namespace WyCommonLib {

namespace {

const wchar_t kLibraryName[] = L"WyCommon.dll";
const wchar_t kLogFunction[] = L"WyCommonLib::GetFunc";

// Test overrides by export name; g_overrideCount keeps the lookup off the normal path.
SRWLOCK g_overrideLock = SRWLOCK_INIT;
volatile LONG g_overrideCount = 0;

std::map<std::string, FARPROC>& Overrides() {
    static std::map<std::string, FARPROC> overrides;
    return overrides;
}

bool FindOverride(const char* name, FARPROC* fn) {
    if (g_overrideCount == 0) return false;
    AcquireSRWLockShared(&g_overrideLock);
    auto found = Overrides().find(name);
    bool hit = found != Overrides().end();
    if (hit) *fn = found->second;
    ReleaseSRWLockShared(&g_overrideLock);
    return hit;
}

bool IsFile(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// folder\name when that file exists, else empty.
std::wstring CandidateIn(const std::wstring& folder, const wchar_t* name = kLibraryName) {
    if (folder.empty()) return std::wstring();
    std::wstring path = folder;
    if (path.back() != L'\\') path += L'\\';
    path += name;
    return IsFile(path) ? path : std::wstring();
}

// "C:\a\b" -> "C:\a" -> "C:" -> "": the folders above, the drive last.
std::wstring ParentFolder(std::wstring folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    size_t slash = folder.find_last_of(L'\\');
    if (slash == std::wstring::npos) return std::wstring();
    folder.resize(slash);
    if (folder.find_first_not_of(L'\\') == std::wstring::npos) return std::wstring();
    return folder;
}

std::wstring ThisModuleFolder() {
    HMODULE self = nullptr;
    wchar_t path[MAX_PATH] = {};
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ThisModuleFolder), &self))
        return std::wstring();
    DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring folder(path, length);
    size_t slash = folder.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

// One whole search and load; its failure is logged here, once per search.
HMODULE SearchAndLoad() {
    std::wstring path = SelectLibraryPath(ProcessLibrarySearch());
    HMODULE module = LoadLibraryCandidate(path);
    if (!module)
        WY_LOG_TRACE_A(kLogFunction, "Load WyCommon.dll failed, path=%S", path.c_str());
    return module;
}

// Without the library, every export call of a scan would search again (the process listing
// included) and log again: a failed search waits out the loader's retry window.
CLibraryLoader g_loader(&SearchAndLoad);

FARPROC LookupExport(const char* name) {
    HMODULE module = g_loader.Get();
    if (!module) return nullptr;
    FARPROC fn = nullptr;
    WySeh::Guarded([&] { fn = GetProcAddress(module, name); });
    if (!fn) WY_LOG_TRACE_A(kLogFunction, "Get function \"%s\" address failed.", name);
    return fn;
}

// One accessor's cache slot: filled by the first lookup that succeeds.
FARPROC Resolve(const char* name, FARPROC volatile* slot) {
    FARPROC fn = nullptr;
    if (FindOverride(name, &fn)) return fn;
    if ((fn = *slot)) return fn;
    fn = LookupExport(name);
    if (fn) *slot = fn;
    return fn;
}

}  // namespace

LibrarySearch ProcessLibrarySearch() {
    LibrarySearch search;
    wchar_t host[MAX_PATH] = {};
    if (GetHostExeFolder(host)) search.hostFolder = host;
    search.moduleFolder = ThisModuleFolder();
    search.installFolder = [] {
        wchar_t folder[MAX_PATH] = {};
        return ReadInstallDir(folder) ? std::wstring(folder) : std::wstring();
    };
    search.siblingFolder = [] {
        std::wstring folder;
        FindSiblingProcessFolder(folder);
        return folder;
    };
    return search;
}

std::wstring SelectLibraryPath(const LibrarySearch& search) {
    std::wstring path = CandidateIn(search.hostFolder);
    for (std::wstring folder = search.moduleFolder; path.empty() && !folder.empty();
         folder = ParentFolder(folder))
        path = CandidateIn(folder);
    if (path.empty() && search.installFolder) path = CandidateIn(search.installFolder());
    if (path.empty() && search.siblingFolder) path = CandidateIn(search.siblingFolder());
    return path.empty() ? kLibraryName : path;
}

HMODULE LoadLibraryCandidate(const std::wstring& path) {
    if (path != kLibraryName)
        return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    HMODULE module = LoadLibraryExW(kLibraryName, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
    return LoadBareNameWithoutCurrentFolder(kLibraryName);
}

HMODULE LoadBareNameWithoutCurrentFolder(const wchar_t* name) {
    // What LOAD_LIBRARY_SEARCH_DEFAULT_DIRS stands for on such a system (no folders can have
    // been added there): the application's folder, then the system folder, each by full path.
    // An empty SetDllDirectoryW is not relied on: not every loader honours it.
    wchar_t folder[MAX_PATH] = {};
    std::wstring places[2];
    if (GetHostExeFolder(folder)) places[0] = folder;
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH) places[1] = folder;
    for (const std::wstring& place : places) {
        std::wstring path = CandidateIn(place, name);
        if (path.empty()) continue;
        if (HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))
            return module;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetFunc(const char* name) {
    FARPROC fn = nullptr;
    if (FindOverride(name, &fn)) return fn;
    return LookupExport(name);
}

std::wstring GetLoadedPath() {
    HMODULE module = g_loader.Loaded();
    if (!module) return std::wstring();
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, length < MAX_PATH ? length : 0);
}

void SetLoaderTicksForTest(CLibraryLoader::TickFn ticks) { g_loader.SetTicks(ticks); }

void SetExportOverrideForTest(const char* name, FARPROC fn) {
    AcquireSRWLockExclusive(&g_overrideLock);
    Overrides()[name] = fn;
    g_overrideCount = static_cast<LONG>(Overrides().size());
    ReleaseSRWLockExclusive(&g_overrideLock);
}

void ClearExportOverrideForTest(const char* name) {
    AcquireSRWLockExclusive(&g_overrideLock);
    Overrides().erase(name);
    g_overrideCount = static_cast<LONG>(Overrides().size());
    ReleaseSRWLockExclusive(&g_overrideLock);
}

void ClearExportOverridesForTest() {
    AcquireSRWLockExclusive(&g_overrideLock);
    Overrides().clear();
    g_overrideCount = 0;
    ReleaseSRWLockExclusive(&g_overrideLock);
}

#define WY_DEFINE_EXPORT(name)                                                   \
    Sig_##name name##Fn() {                                                      \
        static FARPROC volatile slot = nullptr;                                  \
        return reinterpret_cast<Sig_##name>(                                     \
            reinterpret_cast<void*>(Resolve(#name, &slot)));                     \
    }
WY_COMMON_EXPORTS(WY_DEFINE_EXPORT)
#undef WY_DEFINE_EXPORT

}  // namespace WyCommonLib
