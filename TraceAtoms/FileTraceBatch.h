// FileTraceBatch.h: CFileTraceBatch, the file traces one atom found in one folder, in the order
// found, kept compact: the folder text once, the names one after another, and per trace its
// size and selection. The CTraceData a host or the clean sees is made from an entry when it is
// first asked for and then kept, so every later ask gets the same record. The atom fills a
// batch and hands it on whole; from then on it changes only under its holder's lock.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "WyTraceClear.h"

// Where the name part of a path starts: after its last "\" (0 when it has none).
size_t NameStart(const std::wstring& path);

// Fills a file trace: "filepath", "dirpath" (before the last "\"), "filename" (after it),
// "filecount" 1 and "filesize".
void FillFileFields(CTraceData& trace, const std::wstring& path, unsigned long long size);

// What a walk knew of a file it offered, beside its name: which file it was.
struct FoundFile {
    unsigned long long size;
    unsigned long long lastWrite = 0;  // FILETIME as one number; 0 when unknown
    unsigned long long index = 0;      // the file system's file index; 0 when unknown
    bool badName = false;  // a name Windows cannot use: shown, never selected or removed
};

class CFileTraceBatch {
public:
    // folder: the paths' common part, up to and with their last "\" (empty when they have none);
    // place: where the system placed that folder when it was listed (its final path), and
    // volumeSerial its volume's serial number: they go into every trace ("scanplace",
    // "fileid"), so that the clean can tell the files from others that took their names.
    CFileTraceBatch(const void* owner, int type, std::wstring folder, std::wstring place = {},
                    DWORD volumeSerial = 0);
    CFileTraceBatch(const CFileTraceBatch&) = delete;
    CFileTraceBatch& operator=(const CFileTraceBatch&) = delete;

    // Whether path, whose name starts at nameStart, lies in this batch's folder, found in place.
    bool HoldsFolderOf(const std::wstring& path, size_t nameStart,
                       const std::wstring& place) const;
    const std::wstring& Place() const { return m_strPlace; }
    // Appends one trace (throws std::bad_alloc); then Seal once the folder is done.
    void Add(const wchar_t* name, size_t nameChars, const FoundFile& found);
    void Seal();
    // Before the batch is shown: drops the files that an earlier batch of the same place holds
    // (by file index, else by name without regard to case), so that a file found twice is one
    // trace (throws std::bad_alloc).
    void DropFilesOf(const CFileTraceBatch& earlier);

    size_t Count() const { return m_vecEntry.size(); }
    const void* Owner() const { return m_pOwner; }
    // The scan totals of every trace, as the traces themselves would sum them.
    void AddFoundCounts(TraceStatMap& into) const;

    // The record a host sees; made on the first ask (throws std::bad_alloc).
    CTraceDataPtr Trace(size_t index);
    BOOL IsCleaned(size_t index) const;
    BOOL IsChecked(size_t index) const;
    // Whether the trace says why it stays where it is ("leftreason").
    BOOL IsLeft(size_t index) const;
    void SetChecked(size_t index, BOOL checked);
    // Checks or clears every trace not yet cleaned (one left in place is never checked).
    void SetVisibleChecked(BOOL checked);
    // What every trace not yet cleaned adds to its item's totals.
    void AddVisibleCounts(TraceStatMap& into) const;
    // Check state of the traces not yet cleaned nor left in place: 0 when there is none, else as
    // an item's.
    int VisibleCheckState() const;

private:
    struct Entry {
        unsigned long long size;
        unsigned long long lastWrite;
        unsigned long long index;
        CTraceDataPtr made;       // null until first asked for
        DWORD nameOffset : 30;    // into m_vecNames, each name null-terminated
        DWORD check : 1;          // the selection until the record is made
        DWORD badName : 1;
    };
    std::wstring PathOf(const Entry& entry) const;

    const void* m_pOwner;           // the atom that found them; compared, never used
    int m_nType;
    std::wstring m_strFolder;
    std::wstring m_strPlace;
    DWORD m_dwVolumeSerial;
    std::vector<wchar_t> m_vecNames;
    std::vector<Entry> m_vecEntry;
};
