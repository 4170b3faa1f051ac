// FolderListing.h: CFolderListing, one folder listed through a handle of its own. The entries
// (names, sizes, times, attributes and file ids, several to a system call) come from the very
// folder whose final path the handle gives, so a walk knows the place each file was found in
// even if the path that led there is made to lead elsewhere later.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "UniqueHandle.h"

class CFolderListing {
public:
    struct Entry {
        const wchar_t* name;  // not terminated; valid until the next call of Next
        size_t nameChars;
        DWORD attributes;
        unsigned long long size;
        FILETIME lastWrite;
        FILETIME lastAccess;
        unsigned long long fileIndex;  // 0 when the file system gives none
    };

    CFolderListing() = default;
    CFolderListing(const CFolderListing&) = delete;
    CFolderListing& operator=(const CFolderListing&) = delete;

    // Opens the folder for listing: path in the "\\?\" form, with its trailing "\". FALSE when
    // it cannot be listed or its place cannot be had (throws std::bad_alloc).
    BOOL Open(const std::wstring& path);
    // Where the system places the folder (its final path, plain form, no trailing "\").
    const std::wstring& Place() const { return m_strPlace; }
    HANDLE Handle() const { return m_dir.get(); }
    // The next entry, "." and ".." included; FALSE at the end or when the listing fails.
    BOOL Next(Entry* entry);

private:
    BOOL Fill();

    UniqueFile m_dir;
    std::wstring m_strPlace;
    std::vector<LONGLONG> m_vecBuffer;  // the system's entries, 8-byte aligned as it wants
    size_t m_nNext = 0;                 // byte offset of the next entry in the buffer
    bool m_bBuffered = false;           // the buffer holds entries not yet handed out
    bool m_bStarted = false;            // the first fill restarts the listing
    bool m_bEnded = false;
};
