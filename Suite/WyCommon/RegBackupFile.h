// RegBackupFile.h: CRegBackupFile, the backup of the registry values the last clean removed, in
// the user's own application data folder. Each record is written before Append returns, so a
// crash of the process loses at most the record being written, and is on the disk within
// kFlushMs (and at Finish), well before the registry writes its own changes to the disk;
// reading keeps every whole record and stops at the first one cut short or damaged.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "UniqueHandle.h"
#include "WyCommonApi.h"

class CRegBackupFile {
public:
    static const DWORD kFlushMs = 250;  // the longest a written record waits for the disk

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
    // Puts the backup on the disk and closes it; the next Start begins a new one.
    void Finish();

    static bool ReadAll(std::vector<WyRegBackupEntry>* entries);
    // The value as stored now at path, name (counted: it may hold a NUL) and view, its key
    // reached name by name without following a link key; false when it cannot be read.
    // Consecutive values of one key are read through one handle, kept until Finish.
    bool ReadValue(const std::wstring& path, const std::wstring& name, DWORD view,
                   WyRegBackupEntry* entry);
    // Writes entry back by its counted name unless a value of that name exists now, creating
    // missing keys; a link key on the way fails it (ERROR_ACCESS_DENIED): its target is not
    // where the value was.
    static DWORD Restore(const WyRegBackupEntry& entry, DWORD* error);

private:
    UniqueFile m_file;
    DWORD m_dwFlushed = 0;  // GetTickCount of the last flush
    UniqueKey m_readKey;    // the key of the value read last, its path and view
    std::wstring m_strReadPath;
    DWORD m_dwReadView = 0;
};
