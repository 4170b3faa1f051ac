// HostPaths.h: where the host finds things: its own folder, the product's data files, the rules
// files, the log library.
#pragma once

#include <string>

namespace WyHostPaths {

// Folder of wytrace.exe, without a trailing backslash.
std::wstring ExeFolder();
// A file of the product's data folder (CSIDL_COMMON_APPDATA\Halvorn\Sweepkit), where the suite
// and the engine keep theirs; empty if the folder cannot be had.
std::wstring DataFile(const wchar_t* name);
// The user's folder of the product (CSIDL_APPDATA\Halvorn\Sweepkit), without a trailing
// backslash; empty if it cannot be had.
std::wstring UserDataFolder();
// The rules file in the data folder, the same place the register module gives the engine.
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
