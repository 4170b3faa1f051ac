// TraceAtomBrowser.h: CTraceAtomBrowser, what the two profile atoms ("chromium", "firefox")
// share. A rule names the browser's folder ("path"; "localpath" for the part Windows keeps in
// the local application data, when the browser splits its profiles) and one kind of data
// ("data"). The atom finds every profile the browser lists there and offers the kind's traces
// of each: history and cookies per site, form entries per field name, downloads one by one,
// sessions, caches and site storage per profile (with their files' sizes).
//
// The scan only reads, and creates no file. The clean removes the chosen traces and what would
// show them again, in one transaction per database (removed rows overwritten), and only where
// the scan saw them: a database or folder that the system now places elsewhere is left. A
// profile that its browser holds (the browser runs) is in use: the scan offers nothing of it
// and counts it, the clean leaves its traces and says why.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TraceAtoms/BrowserDatabase.h"
#include "TraceAtoms/TraceAtomFile.h"

class CTraceAtomBrowser : public CTraceAtomFile {
public:
    enum class DataKind { kHistory, kDownloads, kCookies, kFormData, kSessions, kCache, kSiteStorage };

    // The files and folders of a kind kept as files, below a profile's folder or its local part.
    struct FileSetRule {
        DataKind kind;
        bool bLocal;
        std::vector<const wchar_t*> names;
    };

    CTraceAtomBrowser();
    ~CTraceAtomBrowser() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL Scan() override;
    // Cleans the chosen traces profile by profile and database by database, so that each
    // database is changed in one transaction.
    BOOL Clean(const TraceStatMap& itemTotals) override;
    BOOL CleanTrace(CTraceData* trace) override;

    // The name of a kind in rules and traces ("history", ...); null for none.
    static const wchar_t* KindName(DataKind kind);
    // TRUE for a name that is one plain folder name (no separator, drive, "." or ".."), as a
    // profile's name must be: any other would lead out of the browser's folder.
    static bool IsPlainName(const std::wstring& name);

protected:
    // One profile as its browser lists it.
    struct Profile {
        std::wstring strFolder;       // its folder, as listed below the rule's folder
        std::wstring strFinal;        // where the system places it
        std::wstring strLocal;        // its local part (caches); the folder itself if none
        std::wstring strLocalFinal;
    };
    // The chosen traces of one place (a database or a base folder) of one profile.
    struct Chosen {
        std::wstring strProfile;
        std::wstring strPlace;   // the main database or the base folder, as listed
        std::wstring strFinal;   // where the scan saw it
        std::vector<CTraceData*> traces;
        bool bWholeProfile = false;  // every trace the scan offered of the profile is chosen
    };

    typedef std::set<std::wstring> SiteSet;
    // A database of one clean, begun.
    struct Opened {
        std::wstring strName;  // its file name; the first is the chosen traces' own database
        std::unique_ptr<CBrowserDatabase> db;
    };

    // The family's part.
    virtual void ListProfiles(std::vector<Profile>* profiles) = 0;
    // TRUE when the browser holds the profile (it runs).
    virtual BOOL IsProfileHeld(const Profile& profile) = 0;
    // Offers the traces of the atom's kind of one profile that is not held; the file-set kinds
    // are the base's.
    virtual void ScanDatabases(const Profile& profile) = 0;
    virtual void CleanDatabases(Chosen& chosen) = 0;
    // The files and folders of the file-set kinds; none for a kind kept in databases.
    virtual const FileSetRule* FileSetOf(DataKind kind) const = 0;

    // Shared steps for the families.
    // Opens a database of a profile to read: kElsewhere when the system places it elsewhere
    // than below the rule's folder as the scan resolved it.
    CBrowserDatabase::Result OpenToRead(CBrowserDatabase& db, const std::wstring& path);
    // Opens a database the scan saw at final (or, for one of the same profile the scan did not
    // open, at its name beside it) to change.
    CBrowserDatabase::Result OpenToChange(CBrowserDatabase& db, const std::wstring& path,
                                          const std::wstring& final);
    // Opens and begins the chosen traces' database and the named ones beside it (those that
    // are missing are passed over), each in a transaction of its own, all begun before any is
    // changed: one in use leaves every one as it was. The first failure's result.
    CBrowserDatabase::Result BeginAll(const Chosen& chosen,
                                      std::initializer_list<const wchar_t*> besides,
                                      std::vector<Opened>* opened);
    // Commits each; a failure rolls back the ones not yet committed.
    CBrowserDatabase::Result CommitAll(std::vector<Opened>& opened);
    // The database of that name among the opened; null when it was missing.
    static CBrowserDatabase* Find(std::vector<Opened>& opened, const wchar_t* name);
    // Ends a database clean: the chosen traces removed, or all left with the reason (a
    // database that could not be changed goes to the skip list).
    void Conclude(Chosen& chosen, CBrowserDatabase::Result result);

    // SQL steps shared by the families. Runs sql when every table exists (a browser of another
    // version may lack one); true when it ran or had nothing to change.
    static bool RunIf(CBrowserDatabase& db, std::initializer_list<const char*> tables,
                      const char* sql);
    // Makes the temporary table of ids (empty); false on an error.
    static bool MakeIdTable(CBrowserDatabase& db, const char* table);
    // Adds to the temporary table idTable the first column of select's rows (read from the
    // table from) when one of its other (text) columns is wanted; nothing when the table from
    // does not exist.
    static bool CollectWhere(CBrowserDatabase& db, const char* idTable, const char* from,
                             const char* select,
                             const std::function<bool(const std::wstring& text)>& wanted);
    // The same for the texts whose site is chosen.
    static bool CollectBySite(CBrowserDatabase& db, const char* idTable, const char* from,
                              const char* select, const SiteSet& sites,
                              std::wstring (*siteOf)(const std::wstring& text));
    // Removes the rows of one table whose text columns (SQL, after the rowid) name a chosen
    // site; every row when whole. Nothing when the table does not exist.
    static bool RemoveRowsOfSites(CBrowserDatabase& db, const char* table, const char* columns,
                                  std::wstring (*siteOf)(const std::wstring& text),
                                  const SiteSet& sites, bool whole);
    // The sites of the chosen traces.
    static SiteSet SitesOf(const Chosen& chosen);

    // Opens a database of the profile to read, counting it in use when another program holds
    // it and passed over when it is on the skip list; false when it cannot be read.
    bool OpenProfileDatabase(const Profile& profile, const std::wstring& path, CBrowserDatabase& db);
    // A site's addresses as a scan sums them up: https where any of them is, pages, visits.
    struct SiteSummary {
        std::wstring strScheme;
        unsigned long long nPages = 0;
        unsigned long long nVisits = 0;
    };
    typedef std::map<std::wstring, SiteSummary> SiteSummaries;
    static void CountPage(SiteSummaries* sites, const std::wstring& url, unsigned long long visits);
    // Offers one history trace per site of the database.
    void OfferSites(const Profile& profile, const std::wstring& path, const CBrowserDatabase& db,
                    const SiteSummaries& sites);
    // The cookies of a table (host in the column), one trace per site; and their clean.
    void ScanCookieTable(const Profile& profile, const std::wstring& path, const char* table,
                         const char* hostColumn);
    void CleanCookieTable(Chosen& chosen, const char* table, const char* hostColumn);
    // Commits every opened database when ok, else rolls every one back (kFailed).
    CBrowserDatabase::Result FinishAll(std::vector<Opened>& opened, bool ok);
    // "1 page", "3 pages".
    static std::wstring Counted(unsigned long long count, const wchar_t* one, const wchar_t* many);

    // Counts a profile or database another program holds, once per profile and kind.
    void CountInUse(const std::wstring& profile);
    // A new trace of the atom's kind for a profile (tracecount 1); null when out of memory.
    CTraceData* NewTrace(const std::wstring& profile, const std::wstring& database,
                         const std::wstring& final, const std::wstring& entry,
                         const std::wstring& detail);
    // Marks a chosen trace removed, or left with the reason.
    void MarkRemoved(CTraceData* trace);
    void MarkLeft(CTraceData* trace, const std::wstring& reason);
    void MarkAllLeft(Chosen& chosen, const std::wstring& reason);
    // The reason a database left its traces, in the host's words.
    static std::wstring ReasonOf(CBrowserDatabase::Result result);
    // The path of a file of a profile, as listed below the rule's folder.
    static std::wstring Child(const std::wstring& folder, const std::wstring& name);
    // The final path of a folder the rule names, "" when it cannot be opened or is a link.
    static std::wstring FinalFolder(const std::wstring& folder);
    // TRUE when the folder is a real folder (no link) placed by the system at expectedFinal.
    static BOOL IsFolderAt(const std::wstring& folder, const std::wstring& expectedFinal);
    // The bytes of a small file the browser keeps (a list of profiles, bookmarks); false when
    // it is missing, larger than maxBytes or cannot be read.
    static bool ReadSmallFile(const std::wstring& path, DWORD maxBytes, std::string* bytes);
    // TRUE when another program holds the file open without sharing it (a browser's lock).
    static BOOL IsFileHeld(const std::wstring& path);
    // SQLite's busy handler of the clean: short sleeps up to a few seconds, ended by a stop.
    static int WaitWhileBusy(void* atom, int count);

    DataKind m_kind;
    std::wstring m_strLocalPath;    // "localpath" as written; empty: the rule's folder
    std::wstring m_strRuleFinal;    // the rule's folder as the system placed it at the scan
    std::wstring m_strLocalExpand;  // the last expansion of the local part
    std::wstring m_strLocalFinal;
    DWORD m_dwBusyStart;

private:
    void ScanProfile(const Profile& profile);
    void CleanChosen(Chosen& chosen);
    // Groups the selected traces by profile and place, in the order found.
    std::vector<Chosen> GroupChosen();
    void ExpandLocalPath();
    // The file-set kinds (TraceAtomBrowserFiles.cpp).
    void ScanFileSet(const Profile& profile, const FileSetRule& rule);
    void CleanFileSet(Chosen& chosen, const FileSetRule& rule);
    struct FileCount {
        unsigned long long files = 0;
        unsigned long long bytes = 0;
        unsigned long long inUse = 0;   // files another program holds
        unsigned long long refused = 0; // elsewhere than the scan saw them, or not removable
    };
    void MeasureEntry(const std::wstring& path, FileCount* count);
    void RemoveEntry(const std::wstring& path, const std::wstring& final, FileCount* removed);

    std::map<std::wstring, bool> m_mapInUseCounted;  // profiles counted in use in this scan
};
