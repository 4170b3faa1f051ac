// ProductFolders.h: where the product keeps its files and settings on this machine: the folder
// under the common application data folder, the install folder and the per-user settings key.
#pragma once

#include <windows.h>

#include <string>

namespace WyProduct {

// Machine key of the product (HKEY_LOCAL_MACHINE), holding "InstallDir".
extern const wchar_t kMachineKey[];
// Per-user settings key of the product (HKEY_CURRENT_USER), holding "DebugMode", "LogLevel".
extern const wchar_t kUserKey[];

// The common application data folder (CSIDL_COMMON_APPDATA), without a trailing backslash.
bool GetCommonAppData(std::wstring* dir);
// The product's data folder: common application data + "\Halvorn\Sweepkit".
bool GetDataDir(std::wstring* dir);
// The folder of the library's text files (the skip list): common application data +
// "\HALVORN\SWEEPKIT". The same folder as GetDataDir on a case-insensitive file system.
bool GetTextFileDir(std::wstring* dir);
// "InstallDir" of the machine key (64-bit view for a 32-bit process on 64-bit Windows), else
// the folder this library was loaded from. No trailing backslash.
bool GetInstallDir(std::wstring* dir);
// Folder of the module that holds this code, without a trailing backslash.
bool GetModuleFolder(std::wstring* dir);
// A DWORD of the per-user settings key; fallback when it is absent or not a DWORD.
DWORD ReadUserSetting(const wchar_t* name, DWORD fallback);
// TRUE on a 32-bit process running on 64-bit Windows.
bool IsWow64();

}  // namespace WyProduct
