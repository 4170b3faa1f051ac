// HostPaths.h: where the host finds things: its own folder, the rules files, the log library.
#pragma once

#include <string>

namespace WyHostPaths {

// Folder of wytrace.exe, without a trailing backslash.
std::wstring ExeFolder();
// The rules file in the suite's data folder (CSIDL_COMMON_APPDATA\Halvorn\Sweepkit), the same
// place the register module gives the engine; empty if the folder cannot be had.
std::wstring DataRulesPath();
// The default rules document shipped beside wytrace.exe.
std::wstring DefaultRulesPath();
// The product's install folder (WyRegistry::ReadInstallDir, the rule the engine and the suite
// follow too); empty when unknown.
std::wstring InstallDir();

// Where the engine would find WyLogEx.dll: the host folder, else the install folder.
struct LogLibraryPlace {
    std::wstring path;     // empty: not found
    const wchar_t* where;  // "host folder", "install folder" or nullptr
};
LogLibraryPlace FindLogLibrary();

}  // namespace WyHostPaths
