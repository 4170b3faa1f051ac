// TraceAtomFile.h: CTraceAtomFile, the "file" atom: finds files under a rule path (one trace a
// file) and deletes them. Its walk is also the scan of the INI, SQLite and XML atoms, which
// override OnFileFound and CleanTrace. The walk is in TraceAtomFile.cpp, the deletion and the
// skip list in TraceAtomFileDelete.cpp, the history clearing in TraceAtomFileHistory.cpp, the
// wildcard folders, name patterns and removal of emptied folders in TraceAtomFileWildcard.cpp.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "TraceAtoms/EmptiedFolders.h"
#include "TraceAtoms/FileTraceBatch.h"
#include "TraceAtoms/FolderListing.h"
#include "TraceAtoms/NamePatterns.h"
#include "TraceAtoms/SkipListEntries.h"
#include "TraceAtoms/TraceAtomBase.h"

class CTraceAtomFile : public CTraceAtomBase {
public:
    static constexpr DWORD kPathChars = 261;  // MAX_PATH and a terminator: the path buffers

    CTraceAtomFile();
    ~CTraceAtomFile() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL Scan() override;
    BOOL Clean(const TraceStatMap& itemTotals) override;
    // Deletes the trace's file, once a handle of it shows the file the scan saw (its size, last
    // write and file index) in the place the scan saw it; a file that changed is left, not
    // counted as removed, and says so in "leftreason".
    BOOL CleanTrace(CTraceData* trace) override;
    virtual void OnFileFound(const std::wstring& path, unsigned long long size);

protected:
    // What "removefolder" asks of the folders a clean empties.
    enum class FolderRemoval { kNone, kEmptied, kSelf };

    // What the walk knew of the listed file it is offering (see ListedEntryScope).
    struct ListedFile {
        const std::wstring& path;
        const std::wstring& place;  // the final path of the folder it was listed in
        const CFolderListing::Entry& entry;
        bool badName;  // no call can open it by its name
    };
    // What a clean checks a file trace against, read back from its fields.
    struct ScannedFile {
        std::wstring path;
        std::wstring place;            // "scanplace"
        unsigned long long size = 0;   // "filesize"
        unsigned long long lastWrite = 0;  // "filetime"; 0 when the trace has none
        unsigned long long index = 0;      // of "fileid"; 0 when the trace has none
    };
    // What became of one file the clean was to delete.
    enum class CleanOutcome {
        kDeleted,  // gone now
        kGone,     // gone before the clean came: counted as removed, not recorded
        kFailed,   // still there (in use, denied, or a link): listed, and counted as handled
        kChanged,  // not the file the scan saw, or not where it saw it: left as it is
    };
    struct WalkFrame;

    BOOL WalkPass(BOOL view64);
    // One expanded rule path without wildcards: its "filename" list, its folder or its file.
    void WalkRulePath(const std::wstring& path);
    void WalkFolder(const std::wstring& folder, DWORD level);
    // Lists the folder into a new frame on top of the walk's stack; nothing when it cannot be
    // listed or its place cannot be had.
    void PushFolder(std::vector<std::unique_ptr<WalkFrame>>* frames, const std::wstring& folder,
                    DWORD level);
    void OfferListedFile(WalkFrame& frame, const std::wstring& name,
                         const CFolderListing::Entry& entry);
    BOOL IsFileWanted(const std::wstring& path);
    // Why the rule's folder may not be walked, as the user reads it: "its folder is C:\ (TEMP)"
    // (the list is ProtectedFolders.h's); empty when it may. Asked at load (LoadRefusal) and
    // again after each expansion.
    std::wstring LoadRefusal() const;
    std::wstring RefusalOf(const std::wstring& folder) const;
    // Shows the atom as left out, and why: one trace that stands for it, never selected.
    void OfferRefusal(const std::wstring& refusal);
    // A file the rule names is offered unless it is one of the product's own files or a
    // system file of the Windows folder.
    BOOL IsOfferableNamedFile(const std::wstring& path) const;
    // TRUE, counted as passed over, for a path on the skip list.
    BOOL IsPassedOver(const std::wstring& path);
    // TRUE, counted as held back, for a file this atom offers itself that was used around the
    // previous run (the recent-file guard). A document whose entries a derived atom reads is
    // not held back: the guard's subject is what the user used, not what the engine reads.
    BOOL IsHeldBack(const FILETIME& lastAccess);
    // Keeps a found file in the batch of its folder; a file of another folder first hands the
    // batch on (throws std::bad_alloc).
    void AddToBatch(const std::wstring& path, unsigned long long size);
    // A file the rule names itself, not listed: where it must be (the rule's folder as the scan
    // placed it, and the rest as named) and which file it is, read from a handle of itself.
    // FALSE when it cannot be opened.
    BOOL ReadNamedFile(const std::wstring& path, std::wstring* place, FoundFile* found);
    // The walk's volume serial number, asked once a pass (the volume query is slow).
    DWORD VolumeSerialOf(HANDLE anyOnTheVolume);
    // Hands the batch being filled to the manager: whole where the manager keeps batches, else
    // trace by trace.
    void HandOnBatch();
    // Appends the records of the selected traces of this atom's batches that the manager
    // still lists, for the clean.
    void TakeBackBatchTraces();
    void LoadSkipList();
    // Drops the entries whose file is gone or that are more than seven days old from the list
    // file, once a scan pass (by the first atom that reads it), and from entries.
    static void DropStaleSkipEntries(std::vector<SkipListEntries::Entry>* entries);
    // Deletes the file of a trace through one handle, once that handle shows the file the scan
    // saw where the scan saw it; never through a link.
    CleanOutcome DeleteScannedFile(const ScannedFile& scanned);
    CleanOutcome JudgeOpenFile(HANDLE file, const ScannedFile& scanned) const;
    static BOOL ReadScannedFile(CTraceData& trace, ScannedFile* scanned);
    // TRUE when a file's final path is where the scan listed it: its folder's place and its
    // name.
    static BOOL IsAtScannedPlace(const std::wstring& final, const ScannedFile& scanned);
    void WipeHistoryIndex(const ScannedFile& scanned, const std::wstring& working) const;
    BOOL IsListedFileItself(HANDLE file, const std::wstring& path) const;
    // Where the system must place a listed file that is no link: the listed path, with the
    // rule's folder as the system placed it in the scan (the rule may name a folder through a
    // link).
    std::wstring ExpectedFinalPath(const std::wstring& path) const;
    // Learns where the system places the folder of the last expansion, in the scan.
    void ResolveRuleFolder();
    void AddToSkipList(const std::wstring& path);
    BOOL ClearIEHistory();
    void RunOnHiddenDesktop();

    // TraceAtomFileWildcard.cpp
    // Reads "pattern" and "removefolder"; FALSE for a value that makes the atom unusable.
    BOOL ParseWalkOptions(const tinyxml2::XMLElement* atom);
    // The expanded path holds wildcard folder segments: every folder it stands for is walked.
    void WalkWildcardPath();
    // The folder that "removefolder" never goes above for a file of folder; empty when none.
    std::wstring RemovalTopOf(const std::wstring& folder) const;
    // A selected file the clean removed (or found gone): its folder, which the scan saw at place,
    // may now be empty.
    void NoteRemovedFile(const std::wstring& path, const std::wstring& place);
    // After the clean: the emptied folders that "removefolder" asks for go.
    void RemoveEmptiedFolders();

    // Paths of 260 or more code units get the "\\?\" prefix ("\\?\UNC\" for a share), which
    // lifts the MAX_PATH limit.
    static std::wstring LongPathForm(const std::wstring& path);
    // TRUE when path is one whole entry (a line) of the loaded skip list.
    BOOL IsInSkipList(const std::wstring& path) const;
    // The paths of a skip-list text's entries (SkipListEntries); empty lines are no entries.
    static std::unordered_set<std::wstring> ParseSkipList(const wchar_t* text);
    class ListedEntryScope;
    // Closes the desktops that the history clearing made (process-wide, see RunOnHiddenDesktop).
    static void CloseHiddenDesktops();

    std::wstring m_strPath;        // "path" as written, macros unexpanded
    std::wstring m_strExpandPath;  // the last successful expansion
    std::wstring m_strFileName;    // "filename": names separated by "|"; empty walks the folder
    DWORD m_nLevel;                // folder levels to list; 0xFFFFFFFF is unlimited
    // The skip list as read at the start of each pass: one entry a line, each a whole path.
    std::unordered_set<std::wstring> m_setSkipList;
    BOOL m_bKeyFlag;               // key flag of ExpandTracePath, TRUE before each scan
    CRITICAL_SECTION m_csSkipList; // serialises appends to the skip-list file
    std::wstring m_strRuleFolder;      // the folder of the last expansion, as the scan saw it
    std::wstring m_strRuleFolderFinal; // where the system placed it; both empty when unknown
    std::wstring m_strLoadRefusal; // why the folder the rule named at load may not be walked
    DWORD m_dwVolumeSerial;        // of the pass's files, once asked
    bool m_bVolumeSerialKnown;
    // While the walk offers a listed file: what it listed, so that IsFileWanted need not look
    // the file up again (a lookup by name lists the whole folder under Wine) and the trace
    // knows its place. Null otherwise.
    const ListedFile* m_pListed;
    std::shared_ptr<CFileTraceBatch> m_pBatch;  // the folder being walked, until handed on
    CNamePatterns m_patterns;         // "pattern": the names of the files a walk offers
    FolderRemoval m_nRemoveFolder;    // "removefolder"
    bool m_bRuleNamesFile;            // the last scan's rule path named a file, not a folder
    CEmptiedFolders m_emptied;        // folders the clean removed files from
};
