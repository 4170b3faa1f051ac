// WyCommon.h: the engine's front end to WyCommon.dll. The library is found once per process
// (host folder, this module's folder and its parents, the install folder, a running sibling
// program, then the system's search; after a failed search the next waits 10 s) and each export
// is resolved by name on first use and cached. A missing library or export gives a null
// function: the caller takes its fallback.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "Common/WyCommonlib/LibraryLoader.h"
#include "WyCommonApi.h"

// The exports the engine calls; one cache slot each.
#define WY_COMMON_EXPORTS(X)       \
    X(WyGetSweepkitBuildVersion)   \
    X(WyIsVistaSystem)             \
    X(WyGetInstallDir)             \
    X(WyGetDebugMode)              \
    X(WyNvCreateDir)               \
    X(WyRegisterGetModule)         \
    X(WyFindFirstFile)             \
    X(WyFindNextFile)              \
    X(WyFindClose)                 \
    X(WyGetFileSizeEx)             \
    X(WyRegSmartOpenKey)           \
    X(WyRegSmartGetRootKey)        \
    X(WyRegSmartGetValue)          \
    X(WyRegEnumSubKeys)            \
    X(WyIsKeyExist)                \
    X(WyIsValueExist)              \
    X(WyRegValueDel)               \
    X(WyDelSubKey)                 \
    X(WySafeCheckPe)               \
    X(WyCreateCommonConfig)        \
    X(WyDestroyCommonConfig)       \
    X(WyGetImMacID3A)              \
    X(WyGetTdMacIDA)               \
    X(WyEnumLoginYm)               \
    X(AddSthToFile)                \
    X(GetBufFromFile)              \
    X(DelSthFromFile)              \
    X(CreateWin64Helper)           \
    X(DestroyWin64Helper)          \
    X(WyRegBackupList)             \
    X(WyRegBackupRestore)          \
    X(WyRegBackupPath)

namespace WyCommonLib {

// Address of an export of WyCommon.dll, or null. Loads the library on the first call; after a
// failed load the library is not searched for again for CLibraryLoader::kRetryAfterMs.
FARPROC GetFunc(const char* name);

// Full path of the loaded library, empty while it is not loaded.
std::wstring GetLoadedPath();

#define WY_DECLARE_EXPORT(name)           \
    typedef decltype(&::name) Sig_##name; \
    Sig_##name name##Fn();
WY_COMMON_EXPORTS(WY_DECLARE_EXPORT)
#undef WY_DECLARE_EXPORT

// The places searched for the library, in order. Folders may be empty (skipped); the last two
// are asked only when every earlier place lacks the file.
struct LibrarySearch {
    std::wstring hostFolder;                       // the host executable's folder
    std::wstring moduleFolder;                     // this module's folder, then each parent
    std::function<std::wstring()> installFolder;   // the product's install folder
    std::function<std::wstring()> siblingFolder;   // folder of a running program of the suite
};

// The search of this process.
LibrarySearch ProcessLibrarySearch();

// Full path of the first "WyCommon.dll" found by search, or the bare name when none holds it.
std::wstring SelectLibraryPath(const LibrarySearch& search);

// Loads what SelectLibraryPath chose: a full path with its own folder first for dependencies;
// the bare name from the system's places only, never from the current folder.
HMODULE LoadLibraryCandidate(const std::wstring& path);

// The bare-name load for systems that refuse LOAD_LIBRARY_SEARCH_DEFAULT_DIRS: the host
// executable's folder, then the system folder, by full path; never the current folder.
HMODULE LoadBareNameWithoutCurrentFolder(const wchar_t* name);

// For tests: the clock that times the retry after a failed load (null: the system's).
void SetLoaderTicksForTest(CLibraryLoader::TickFn ticks);

// For tests: GetFunc(name) and the accessor of name return fn (null: the export is missing)
// until the override is cleared. The real lookups stay cached meanwhile.
void SetExportOverrideForTest(const char* name, FARPROC fn);
void ClearExportOverrideForTest(const char* name);
void ClearExportOverridesForTest();

// Any function pointer as the FARPROC the override table holds (through void(*)(), the one
// function type a cast may pass through without a warning).
template <typename Fn>
FARPROC AsFarProc(Fn* fn) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(fn));
}

class ScopedExportOverride {
public:
    ScopedExportOverride(const char* name, FARPROC fn) : m_name(name) {
        SetExportOverrideForTest(name, fn);
    }
    ~ScopedExportOverride() { ClearExportOverrideForTest(m_name.c_str()); }
    ScopedExportOverride(const ScopedExportOverride&) = delete;
    ScopedExportOverride& operator=(const ScopedExportOverride&) = delete;

private:
    std::string m_name;
};

}  // namespace WyCommonLib
