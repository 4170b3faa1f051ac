// RegistryBackup.h: CRegistryBackup, the registry values the last clean removed, as WyCommon.dll
// keeps them, written back one by one; and the words every host uses for them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "CommonLibrary.h"
#include "WyCommonApi.h"

class CRegistryBackup {
public:
    CRegistryBackup();

    // false when WyCommon.dll or its backup exports are missing.
    bool Available() const { return m_list && m_restore && m_where; }
    // The backup file; false when the library cannot say.
    bool Path(std::wstring* path) const;
    // The values of the backup, in the order removed; false when it cannot be read.
    bool List(std::vector<WyRegBackupEntry>* entries) const;
    // Writes one value back if no value of its name exists now: kWyRegRestored,
    // kWyRegPresentNow or kWyRegRestoreFailed with *error.
    DWORD Restore(const WyRegBackupEntry& entry, DWORD* error) const;
    // How many of the entries have no value of their name now: what a restore writes back.
    size_t AbsentCount(const std::vector<WyRegBackupEntry>& entries) const;

    static std::wstring TypeText(DWORD type);                // "REG_SZ", ..., "type 99"
    static const wchar_t* ViewText(DWORD view);              // "64-bit" or "default"
    static const wchar_t* ResultText(DWORD result);          // "restored", "left: ...", "failed"
    // "(default)" for the unnamed; control characters as \xHH.
    static std::wstring NameText(const std::wstring& name);
    // "HKEY_CURRENT_USER\Software\X : Typed"
    static std::wstring ValueText(const WyRegBackupEntry& entry);
    // What became of one value: "  KEY : NAME: restored" ("failed (error 5)").
    static std::wstring OutcomeLine(const WyRegBackupEntry& entry, DWORD result, DWORD error);
    // "Write back the 2 registry values absent now (1 other exists again and stays as it is)?"
    static std::wstring Question(size_t absent, size_t total);

private:
    CCommonLibrary m_library;
    decltype(WyRegBackupList)* m_list;
    decltype(WyRegBackupRestore)* m_restore;
    decltype(WyRegBackupPath)* m_where;
};
