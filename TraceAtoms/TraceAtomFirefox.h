// TraceAtomFirefox.h: CTraceAtomFirefox, the "firefox" atom: the profiles a profiles.ini in the
// rule's folder names (each below that folder, its local part below "localpath"). History per
// site and downloads live in places.sqlite, the pages' icons in favicons.sqlite, cookies in
// cookies.sqlite, form entries in formhistory.sqlite; a running browser holds the profile's
// parent.lock. A site's history is its places' visits, input history, metadata, annotations,
// origins and icons; a bookmarked place stays, without its visits.
// The profiles, the file-set kinds, cookies and form entries are in TraceAtomFirefox.cpp,
// history and downloads in TraceAtomFirefoxHistory.cpp.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TraceAtoms/TraceAtomBrowser.h"

class CTraceAtomFirefox : public CTraceAtomBrowser {
public:
    CTraceAtomFirefox();
    ~CTraceAtomFirefox() override;

protected:
    void ListProfiles(std::vector<Profile>* profiles) override;
    BOOL IsProfileHeld(const Profile& profile) override;
    void ScanDatabases(const Profile& profile) override;
    void CleanDatabases(Chosen& chosen) override;
    const FileSetRule* FileSetOf(DataKind kind) const override;

    // The folders profiles.ini names below the rule's folder ("Profiles\x.default"), each
    // part a plain folder name; a profile it places elsewhere is not the rule's.
    std::vector<std::wstring> ProfileFolders();

    void ScanHistory(const Profile& profile);
    void ScanDownloads(const Profile& profile);
    void ScanFormData(const Profile& profile);
    void CleanHistory(Chosen& chosen);
    void CleanDownloads(Chosen& chosen);
    void CleanFormData(Chosen& chosen);

    // With the visits to remove in temp.wy_visits and their places in temp.wy_places: removes
    // the visits, and of the places left without one what shows them (input history,
    // metadata); places that are not bookmarked go with their annotations and, when no place
    // is left of it, their origin. *gone receives the addresses of the places that went.
    static bool RemoveVisitsAndPlaces(CBrowserDatabase& db, std::set<std::wstring>* gone);
    // The pages' icons: the pages whose address goes, the icons no page uses any more, and the
    // sites' own icons (a host's favicon) of rootSites.
    static bool RemovePageIcons(CBrowserDatabase& db,
                                const std::function<bool(const std::wstring& page)>& goes,
                                const SiteSet& rootSites);
    // The addresses of places.sqlite's places of the sites (those that stay: bookmarked).
    static std::set<std::wstring> PlacesOfSites(CBrowserDatabase& db, const SiteSet& sites);
};
