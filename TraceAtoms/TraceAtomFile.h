// TraceAtomFile.h: CTraceAtomFile, the "file" atom: finds files under a rule path (one trace a
// file) and deletes them. Its walk is also the scan of the INI, SQLite and XML atoms, which
// override OnFileFound and CleanTrace. The walk is in TraceAtomFile.cpp, the deletion and the
// skip list in TraceAtomFileDelete.cpp, the history clearing in TraceAtomFileHistory.cpp.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <unordered_set>

#include "TraceAtoms/FileTraceBatch.h"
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
    BOOL CleanTrace(CTraceData* trace) override;
    virtual void OnFileFound(const std::wstring& path, unsigned long long size);

protected:
    BOOL WalkPass(BOOL view64);
    void WalkFolder(const std::wstring& folder, DWORD level);
    BOOL IsFileWanted(const std::wstring& path);
    // TRUE, counted as passed over, for a path on the skip list.
    BOOL IsPassedOver(const std::wstring& path);
    // TRUE, counted as held back, for a file this atom offers itself that was used around the
    // previous run (the recent-file guard). A document whose entries a derived atom reads is
    // not held back: the guard's subject is what the user used, not what the engine reads.
    BOOL IsHeldBack(const WIN32_FIND_DATAW& entry);
    // Keeps a found file in the batch of its folder; a file of another folder first hands the
    // batch on (throws std::bad_alloc).
    void AddToBatch(const std::wstring& path, unsigned long long size);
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
    BOOL DeleteTraceFile(const std::wstring& path);
    // Deletes the listed file through one handle; gone counts as deleted. FALSE, with the file
    // left as it was, when it cannot be deleted or is a link: the system places it elsewhere
    // than the listing does (a link at its end, or in a folder below the rule's folder).
    BOOL DeleteListedFile(const std::wstring& path, const std::wstring& working) const;
    void WipeHistoryIndex(const std::wstring& path, const std::wstring& working) const;
    BOOL IsListedFileItself(HANDLE file, const std::wstring& path) const;
    // Where the system must place a listed file that is no link: the listed path, with the
    // rule's folder as the system places it (the rule may name a folder through a link).
    std::wstring ExpectedFinalPath(const std::wstring& path) const;
    // Learns where the system places the folder of the last expansion, before a clean.
    void ResolveRuleFolder();
    void AddToSkipList(const std::wstring& path);
    BOOL ClearIEHistory();
    void RunOnHiddenDesktop();

    // The form DeleteTraceFile hands to the system: paths of 260 or more code units get the
    // "\\?\" prefix ("\\?\UNC\" for a share), which lifts the MAX_PATH limit.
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
    std::wstring m_strRuleFolder;      // the folder of the last expansion, for the clean
    std::wstring m_strRuleFolderFinal; // where the system places it; both empty when unknown
    // While the walk offers a listed file: its path and folder entry, so that IsFileWanted need
    // not look the file up again (a lookup by name lists the whole folder under Wine). Null
    // otherwise.
    const std::wstring* m_pListedPath;
    const WIN32_FIND_DATAW* m_pListedEntry;
    std::shared_ptr<CFileTraceBatch> m_pBatch;  // the folder being walked, until handed on
    // Set by the deletion when the listed file was gone before it: this clean removed nothing.
    mutable BOOL m_bGoneBeforeDelete = FALSE;
};
