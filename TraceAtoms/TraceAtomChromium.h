// TraceAtomChromium.h: CTraceAtomChromium, the "chromium" atom: the profiles of a browser built
// on that engine (a "User Data" folder: "Default", "Profile N", as its "Local State" lists them;
// or a folder that is itself the one profile). History per site lives in History, with its
// traces in Favicons, Top Sites, Shortcuts, Network Action Predictor and the search engines
// made from the sites' pages (Web Data); downloads in History; cookies in Network\Cookies (or
// Cookies); form entries in Web Data. A running browser holds "lockfile" in the folder.
// The profiles and the file-set kinds are in TraceAtomChromium.cpp, history and downloads in
// TraceAtomChromiumHistory.cpp, cookies and form entries in TraceAtomChromiumData.cpp.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "TraceAtoms/LevelDbLog.h"
#include "TraceAtoms/TraceAtomBrowser.h"

class CTraceAtomChromium : public CTraceAtomBrowser {
public:
    CTraceAtomChromium();
    ~CTraceAtomChromium() override;

protected:
    void ListProfiles(std::vector<Profile>* profiles) override;
    BOOL IsProfileHeld(const Profile& profile) override;
    void ScanDatabases(const Profile& profile) override;
    void CleanDatabases(Chosen& chosen) override;
    const FileSetRule* FileSetOf(DataKind kind) const override;

    // The profile folders' names: those Local State lists, or "Default" and "Profile N" when
    // it lists none; each a plain folder name.
    std::vector<std::wstring> ProfileNames();
    // The cookie database: Network\Cookies where the browser moved it, else Cookies.
    static std::wstring CookiesPath(const std::wstring& profile);

    void ScanHistory(const Profile& profile);
    void ScanDownloads(const Profile& profile);
    void ScanFormData(const Profile& profile);
    void CleanHistory(Chosen& chosen);
    void CleanDownloads(Chosen& chosen);
    void CleanFormData(Chosen& chosen);

    // The history of the sites in History, and what the other databases keep of them; whole:
    // every site of the profile goes, so the lists that only hold history are emptied. The
    // guids of the downloads that went with them are added to *downloads.
    static bool RemoveSitesFromHistory(CBrowserDatabase& db, const SiteSet& sites,
                                       std::set<std::wstring>* downloads);
    static bool RemoveSitesFromFavicons(CBrowserDatabase& db, const SiteSet& sites,
                                        const std::set<std::wstring>& bookmarked);
    static bool RemoveSitesFromLists(std::vector<Opened>& opened, const SiteSet& sites,
                                     bool whole);
    // The browser's own copy of its downloads (shared_proto_db), from which it brings back
    // those History no longer lists: opened beside the chosen traces' database, where the scan
    // saw the profile. kMissing when the profile has none.
    CLevelDbLog::Result OpenDownloadCopies(const Chosen& chosen, CLevelDbLog* copies);
    // Removes the copies of the downloads (every one the copy holds when every); false when
    // the copy could not be changed.
    static bool RemoveDownloadCopies(CLevelDbLog& copies, const std::set<std::wstring>& guids,
                                     bool every);
    // The addresses of the profile's bookmarks (its Bookmarks file), whose icons stay.
    static std::set<std::wstring> BookmarkedUrls(const std::wstring& profile);
};
