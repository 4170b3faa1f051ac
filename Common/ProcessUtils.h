// ProcessUtils.h: facts about the running process and its neighbours: the host executable's
// folder, the folder of a running program of the suite, the product's install folder, and the
// last Win32 error as an HRESULT.
#pragma once

#include <windows.h>

#include <string>

// GetLastError() as an HRESULT: a positive code becomes a Win32-facility failure carrying its
// low 16 bits; 0 and values that already are HRESULTs (negative) come back unchanged.
HRESULT HResultFromLastError();

// Fills folder (MAX_PATH characters) with the host executable's folder, without a trailing
// backslash. Returns false and leaves folder untouched when the path cannot be had.
bool GetHostExeFolder(wchar_t* folder);

// Folder of the first running sibling program of the suite ("Sweepkit.exe", "SwkTray.exe",
// "SwkRTP.exe", in the order of the system's process list), ending in one backslash. Returns
// false and leaves folder untouched when none runs or none can be inspected.
bool FindSiblingProcessFolder(std::wstring& folder);

// The product's install folder (WyRegistry::ReadInstallDir, base/ProductInstallDir.h) into
// folder (MAX_PATH characters, always terminated). Returns false and leaves folder untouched
// when the value cannot be read, is empty or does not fit.
bool ReadInstallDir(wchar_t* folder);
