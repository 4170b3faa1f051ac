// ProductFolders.h: where the product keeps its files and settings on this machine: the folder
// under the common application data folder, the install folder and the per-user settings key.
#pragma once

#include <windows.h>

#include <string>

namespace WyProduct {

// The common application data folder (CSIDL_COMMON_APPDATA), without a trailing backslash.
bool GetCommonAppData(std::wstring* dir);
// The product's data folder: common application data + "\Halvorn\Sweepkit".
bool GetDataDir(std::wstring* dir);
// The folder of the library's text files (the skip list): common application data +
// "\HALVORN\SWEEPKIT". The same folder as GetDataDir on a case-insensitive file system.
bool GetTextFileDir(std::wstring* dir);
// The product's install folder (WyRegistry::ReadInstallDir), else the folder this library was
// loaded from. No trailing backslash.
bool GetInstallDir(std::wstring* dir);
// Folder of the module that holds this code, without a trailing backslash.
bool GetModuleFolder(std::wstring* dir);
// A DWORD of the product's per-user key (WyRegistry::kProductKey under HKEY_CURRENT_USER);
// fallback when it is absent or not a DWORD.
DWORD ReadUserSetting(const wchar_t* name, DWORD fallback);

}  // namespace WyProduct
