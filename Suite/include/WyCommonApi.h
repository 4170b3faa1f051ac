// WyCommonApi.h: the exports of WyCommon.dll, the suite's common library. The library defines
// them; the engine resolves them by name at run time and takes each signature from here by
// decltype, so both sides agree on arguments and on the __stdcall convention.
#pragma once

#include <windows.h>

#include <list>
#include <string>
#include <vector>

class IWyRegisterModule;
class IWyCommonConfig;
namespace WyWin64Helper {
class IWyWin64Helper;
}

// One registry value as the last registry clean found it just before removing it.
struct WyRegBackupEntry {
    std::wstring strPath;       // "ROOT\sub\key"
    std::wstring strName;       // empty: the key's default value; whole by its length (a NUL too)
    DWORD dwView;               // KEY_WOW64_64KEY when it lived in the 64-bit view, else 0
    DWORD dwType;               // REG_SZ, REG_DWORD, ...
    std::vector<BYTE> vecData;  // the value's bytes as stored
};

// What WyRegBackupRestore did with one entry.
enum WyRegRestoreResult : DWORD {
    kWyRegRestored = 0,      // written back
    kWyRegPresentNow = 1,    // a value of that name exists again: left as it is
    kWyRegRestoreFailed = 2  // could not be written; *error holds why
};

extern "C" {

// Product build number.
DWORD WINAPI WyGetSweepkitBuildVersion();
// Non-zero on Windows Vista or later.
BOOL WINAPI WyIsVistaSystem();
// Product installation folder into buffer (chars wide, 260 by the callers); FALSE if unknown.
BOOL WINAPI WyGetInstallDir(wchar_t* buffer, DWORD chars);
// Non-zero when the suite runs in debug mode.
BOOL WINAPI WyGetDebugMode();
// Creates the folder and any missing parents; TRUE when the folder exists afterwards.
BOOL WINAPI WyNvCreateDir(const wchar_t* folder);
// The register module; *out receives one reference.
HRESULT WINAPI WyRegisterGetModule(IWyRegisterModule** out);

// As FindFirstFileW / FindNextFileW / FindClose.
HANDLE WINAPI WyFindFirstFile(const wchar_t* pattern, WIN32_FIND_DATAW* data);
BOOL WINAPI WyFindNextFile(HANDLE find, WIN32_FIND_DATAW* data);
BOOL WINAPI WyFindClose(HANDLE find);
// Size of a file in bytes (low 32 bits); 0 when it cannot be had.
DWORD WINAPI WyGetFileSizeEx(const wchar_t* path);

// Opens "ROOT\sub\key" (ROOT as HKEY_LOCAL_MACHINE, HKLM, HKEY_CURRENT_USER, HKCU, ...);
// the caller closes *out. access may carry KEY_WOW64_64KEY.
BOOL WINAPI WyRegSmartOpenKey(const wchar_t* keyPath, REGSAM access, HKEY* out);
// The predefined handle of a root name alone ("HKEY_CURRENT_USER", "HKCU", ...).
BOOL WINAPI WyRegSmartGetRootKey(const wchar_t* rootName, HKEY* out);
// Text of a REG_SZ / REG_EXPAND_SZ value, in the 64-bit view when win64 is non-zero.
BOOL WINAPI WyRegSmartGetValue(const wchar_t* keyPath, const wchar_t* valueName,
                               std::wstring* out, BOOL win64);
// Names of the direct sub-keys of an open key; the list is emptied first.
BOOL WINAPI WyRegEnumSubKeys(HKEY key, std::list<std::wstring>* names);
// The view flag, when given, picks the 64-bit view if non-zero; it is only read. None of these
// creates a key. A value name ends at its first NUL here: a name holding one is reached only by
// its counted length (base/RegistryValue.h).
BOOL WINAPI WyIsKeyExist(const wchar_t* keyPath, BOOL* win64);
BOOL WINAPI WyIsValueExist(const wchar_t* keyPath, const wchar_t* valueName, BOOL* win64);
// Deletes exactly the named value (empty name: the default value); gone already is success.
BOOL WINAPI WyRegValueDel(const wchar_t* keyPath, const wchar_t* valueName, BOOL* win64);
// Deletes root\subKey with everything below it; link keys are deleted, never followed.
BOOL WINAPI WyDelSubKey(HKEY root, const wchar_t* subKey);

// A UTF-16 text file kept by the library: fileName ("\tracelist.drt") is joined to the product
// folder under the common application data folder when inCommonDir is non-zero, else to the
// install folder. work is the caller's scratch buffer of workChars for the full path.
// AddSthToFile appends text (one entry per line); GetBufFromFile returns the stored length in
// characters and, when out is given, copies at most outChars - 1 characters and a terminator.
BOOL WINAPI AddSthToFile(wchar_t* work, DWORD workChars, const wchar_t* text,
                         const wchar_t* fileName, BOOL inCommonDir);
DWORD WINAPI GetBufFromFile(wchar_t* work, DWORD workChars, wchar_t* out, DWORD outChars,
                            const wchar_t* fileName, BOOL inCommonDir);
// Removes from the same file every line that equals one of the lines of text (separated by
// CR LF or LF), keeping the others in their order; lines appended meanwhile by others stay.
// TRUE when the file no longer holds them (a missing file included); FALSE, with the file as
// it was, when it cannot be rewritten (or is a link to another file).
BOOL WINAPI DelSthFromFile(wchar_t* work, DWORD workChars, const wchar_t* text,
                           const wchar_t* fileName, BOOL inCommonDir);

// Non-zero when path names a PE32 i386 DLL image that may be loaded; chars is the capacity of
// the caller's path buffer (260).
BOOL WINAPI WySafeCheckPe(const wchar_t* path, DWORD chars);
// The suite's common configuration; *out receives a new object, freed by WyDestroyCommonConfig
// (null accepted).
BOOL WINAPI WyCreateCommonConfig(IWyCommonConfig** out);
void WINAPI WyDestroyCommonConfig(IWyCommonConfig* config);
// Text machine identifiers (32 hex digits and a terminator into a 33-byte buffer): random,
// made once and kept, never taken from hardware addresses.
BOOL WINAPI WyGetImMacID3A(char* buffer, DWORD bytes);
BOOL WINAPI WyGetTdMacIDA(char* buffer, DWORD bytes);
// The signed-in messenger accounts; there is no messenger, so the list stays empty.
BOOL WINAPI WyEnumLoginYm(std::list<unsigned long long>* accounts);
// The 64-bit helper object (IWyWin64Helper.h), or null. DestroyWin64Helper accepts null.
WyWin64Helper::IWyWin64Helper* WINAPI CreateWin64Helper();
BOOL WINAPI DestroyWin64Helper(WyWin64Helper::IWyWin64Helper* helper);

// The whole records of the last registry clean's backup, in the order they were removed; a
// record cut short (a crash mid-write) and all after it are left out. TRUE with an empty list
// when there is no backup; FALSE when it cannot be read.
BOOL WINAPI WyRegBackupList(std::vector<WyRegBackupEntry>* entries);
// Writes one entry back in its view, creating missing keys, unless a value of that name exists
// now; a link key on its key's path fails it (ERROR_ACCESS_DENIED). Returns a
// WyRegRestoreResult; *error (may be null) gets the Win32 error of a failure.
DWORD WINAPI WyRegBackupRestore(const WyRegBackupEntry* entry, DWORD* error);
// Full path of the backup file (it may not exist).
BOOL WINAPI WyRegBackupPath(std::wstring* path);

}  // extern "C"
