// FileIdentity.h: what tells one file from another that took its name: its size, its last write
// and its file index, as a listing gives them at scan time and an open handle gives them at
// clean time, and their text forms in a trace ("filetime", "fileid").
#pragma once

#include <windows.h>

#include <string>

struct FileIdentity {
    unsigned long long size = 0;
    unsigned long long lastWrite = 0;  // FILETIME as one number
    unsigned long long index = 0;      // the file system's file index; 0 when it gives none
};

unsigned long long FileTimeNumber(const FILETIME& time);

// The identity of an open file (it needs FILE_READ_ATTRIBUTES); FALSE when it cannot be read.
// Three queries the system answers from the open file itself: no volume query, which costs
// more than the deletion it would guard.
BOOL ReadFileIdentity(HANDLE file, FileIdentity* identity);

// "filetime": the last write as 16 hex digits.
std::wstring FileTimeText(unsigned long long lastWrite);
// "fileid": "volume serial:file index" in hex; empty when the index is unknown.
std::wstring FileIdText(DWORD volumeSerial, unsigned long long index);
// The numbers back from those texts; FALSE for a text that is not one.
BOOL ParseFileTimeText(const std::wstring& text, unsigned long long* lastWrite);
BOOL ParseFileIdText(const std::wstring& text, unsigned long long* index);
