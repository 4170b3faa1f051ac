// RegBackupFile.h: CRegBackupFile, the backup of the registry values the last clean removed, in
// the user's own application data folder. Each record is written and flushed before Append
// returns, so a crash loses at most the record being written; reading keeps every whole record
// and stops at the first one cut short or damaged.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "UniqueHandle.h"
#include "WyCommonApi.h"

class CRegBackupFile {
public:
    CRegBackupFile() = default;
    CRegBackupFile(const CRegBackupFile&) = delete;
    CRegBackupFile& operator=(const CRegBackupFile&) = delete;

    // "%APPDATA%\Halvorn\Sweepkit\LastRegClean.bak".
    static bool GetPath(std::wstring* path);
    // Empties the backup for a new clean (creating its folder as needed); false, leaving it as
    // it was, when the backup's name is a link to another file.
    bool Start();
    bool IsStarted() const { return m_file.valid(); }
    bool Append(const WyRegBackupEntry& entry);
    // Closes the backup; the next Start begins a new one.
    void Finish() { m_file.Close(); }

    static bool ReadAll(std::vector<WyRegBackupEntry>* entries);
    // The value as stored now at entry's path, name and view; false when it cannot be read.
    static bool ReadValue(const wchar_t* path, const wchar_t* name, DWORD view,
                          WyRegBackupEntry* entry);
    static DWORD Restore(const WyRegBackupEntry& entry, DWORD* error);

private:
    UniqueFile m_file;
};
