// WyCommon.h: the engine's front end to WyCommon.dll. The library is found once per process
// (host folder, this module's folder and its parents, the install folder, a running sibling
// program, then the system's search) and each export is resolved by name on first use and
// cached. A missing library or export gives a null function: the caller takes its fallback.
#pragma once

#include <windows.h>

#include <string>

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
    X(AddSthToFile)                \
    X(GetBufFromFile)

namespace WyCommonLib {

// Address of an export of WyCommon.dll, or null. Loads the library on the first call; a failed
// load is retried by the next call.
FARPROC GetFunc(const char* name);

// Full path of the loaded library, empty while it is not loaded.
std::wstring GetLoadedPath();

#define WY_DECLARE_EXPORT(name)           \
    typedef decltype(&::name) Sig_##name; \
    Sig_##name name##Fn();
WY_COMMON_EXPORTS(WY_DECLARE_EXPORT)
#undef WY_DECLARE_EXPORT

}  // namespace WyCommonLib
