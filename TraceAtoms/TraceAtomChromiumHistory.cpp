// TraceAtomChromiumHistory.cpp: the "chromium" atom's history (per site) and downloads (one
// by one). A site's history is every address of its host in History with the visits, search
// terms, segments, visited-link states, annotations, clusters and downloads that belong to it,
// and its pages' icons, its entries of the most-visited and shortcut lists and of the
// predictor, and the search engines the browser made from its pages.
#include "TraceAtoms/TraceAtomChromium.h"

#include <nlohmann/json.hpp>

#include <map>
#include <new>

#include "TraceAtoms/BrowserSite.h"
#include "TraceAtoms/TraceText.h"
#include "WyTraceVocabulary.h"

namespace {

using Result = CBrowserDatabase::Result;

const DWORD kMostBookmarkBytes = 64u << 20;
// The browser's own copy of its downloads, a LevelDB database beside History, and the keys it
// keeps them under: "21_download,<guid>" (the number names the download database in it).
const wchar_t kDownloadCopies[] = L"shared_proto_db";
const char kDownloadKeyPrefix[] = "21_download,";
const char kDownloadKeyPart[] = "_download,";
const wchar_t kCopyLeft[] = L"removed from History, but the browser's copy in shared_proto_db "
                            L"could not be changed: it brings it back";

std::wstring ReasonOfCopy(CLevelDbLog::Result result) {
    switch (result) {
    case CLevelDbLog::Result::kInUse: return L"in use";
    case CLevelDbLog::Result::kElsewhere: return L"changed place since the scan";
    default: return L"its copy in shared_proto_db could not be read";
    }
}

// The guids of the downloads in temp.wy_downloads.
bool DownloadGuids(CBrowserDatabase& db, std::set<std::wstring>* guids) {
    if (!db.HasColumns("downloads", {"id", "guid"})) return true;
    CBrowserStatement rows(db, "SELECT guid FROM downloads WHERE id IN (SELECT id FROM temp.wy_downloads)");
    while (rows.Step()) guids->insert(rows.Text(0));
    return !rows.Failed();
}

// A key of the predictor's tables: an address, or a host.
std::wstring SiteOfKey(const std::wstring& key) {
    return key.find(L"://") != std::wstring::npos ? WyBrowserSite::OfUrl(key)
                                                  : WyBrowserSite::OfCookieHost(key);
}

void CollectBookmarks(const nlohmann::json& node, std::set<std::wstring>* urls) {
    if (node.is_object()) {
        if (node.contains("url") && node["url"].is_string()) {
            std::wstring url;
            if (Utf8ToWide(node["url"].get_ref<const std::string&>().c_str(), &url)) urls->insert(url);
        }
        for (const auto& child : node.items()) CollectBookmarks(child.value(), urls);
    } else if (node.is_array()) {
        for (const auto& child : node) CollectBookmarks(child, urls);
    }
}

// The journeys' entries of the visits that go (they name a visit by its time), and the
// journeys left without an entry by that.
bool RemoveJourneyEntries(CBrowserDatabase& db) {
    if (!db.HasColumns("journey_history_entries", {"journey_id", "visit_timestamp_micros"}) ||
        !db.HasColumns("visits", {"visit_time"}))
        return true;
    const char* const steps[] = {
        "CREATE TEMP TABLE IF NOT EXISTS wy_times(time INTEGER PRIMARY KEY)",
        "CREATE TEMP TABLE IF NOT EXISTS wy_journeys(id TEXT PRIMARY KEY)",
        "DELETE FROM temp.wy_times",
        "DELETE FROM temp.wy_journeys",
        "INSERT OR IGNORE INTO temp.wy_times SELECT visit_time FROM visits WHERE id IN (SELECT "
        "id FROM temp.wy_visits) EXCEPT SELECT visit_time FROM visits WHERE id NOT IN (SELECT id "
        "FROM temp.wy_visits)",
        "INSERT OR IGNORE INTO temp.wy_journeys SELECT journey_id FROM journey_history_entries "
        "WHERE visit_timestamp_micros IN (SELECT time FROM temp.wy_times)",
        "DELETE FROM journey_history_entries WHERE visit_timestamp_micros IN (SELECT time FROM "
        "temp.wy_times)",
    };
    for (const char* step : steps) {
        if (!db.Exec(step)) return false;
    }
    const char* const orphans[][2] = {
        {"journeys", "DELETE FROM journeys WHERE journey_id IN (SELECT id FROM temp.wy_journeys) "
                     "AND journey_id NOT IN (SELECT journey_id FROM journey_history_entries)"},
        {"journey_continuation_queries",
         "DELETE FROM journey_continuation_queries WHERE journey_id IN (SELECT id FROM "
         "temp.wy_journeys) AND journey_id NOT IN (SELECT journey_id FROM "
         "journey_history_entries)"},
    };
    for (const auto& orphan : orphans) {
        if (db.HasTable(orphan[0]) && !db.Exec(orphan[1])) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// History

void CTraceAtomChromium::ScanHistory(const Profile& profile) {
    const std::wstring path = Child(profile.strFolder, L"History");
    CBrowserDatabase db;
    if (!OpenProfileDatabase(profile, path, db) || !db.HasColumns("urls", {"id", "url"})) return;
    CBrowserStatement rows(db, db.HasColumns("visits", {"url"})
                                   ? "SELECT url, (SELECT count(*) FROM visits WHERE "
                                     "visits.url = urls.id) FROM urls"
                                   : "SELECT url, 0 FROM urls");
    SiteSummaries sites;
    while (rows.Step()) CountPage(&sites, rows.Text(0), static_cast<unsigned long long>(rows.Int(1)));
    if (rows.Failed()) return;  // read only in part: nothing is offered that might be less
    OfferSites(profile, path, db, sites);
}

void CTraceAtomChromium::CleanHistory(Chosen& chosen) {
    const SiteSet sites = SitesOf(chosen);
    CLevelDbLog copies;
    const CLevelDbLog::Result copy = OpenDownloadCopies(chosen, &copies);
    if (copy != CLevelDbLog::Result::kOk && copy != CLevelDbLog::Result::kMissing) {
        MarkAllLeft(chosen, ReasonOfCopy(copy));
        return;
    }
    std::set<std::wstring> downloads;
    std::vector<Opened> opened;
    Result result = BeginAll(chosen, {L"Favicons", L"Top Sites", L"Shortcuts",
                                      L"Network Action Predictor", L"Web Data"},
                             &opened);
    if (result == Result::kOk) {
        CBrowserDatabase* favicons = Find(opened, L"Favicons");
        const bool done =
            RemoveSitesFromHistory(*opened[0].db, sites, &downloads) &&
            (!favicons ||
             RemoveSitesFromFavicons(*favicons, sites, BookmarkedUrls(chosen.strProfile))) &&
            RemoveSitesFromLists(opened, sites, chosen.bWholeProfile);
        result = FinishAll(opened, done);
    }
    if (result == Result::kOk && copy == CLevelDbLog::Result::kOk &&
        !RemoveDownloadCopies(copies, downloads, chosen.bWholeProfile)) {
        MarkAllLeft(chosen, kCopyLeft);
        return;
    }
    Conclude(chosen, result);
}

bool CTraceAtomChromium::RemoveSitesFromHistory(CBrowserDatabase& db, const SiteSet& sites,
                                                std::set<std::wstring>* downloads) {
    using WyBrowserSite::OfUrl;
    const bool visits = db.HasColumns("visits", {"id", "url", "from_visit"});
    // The addresses of the sites, and their visits; the visits of other sites that came from
    // or were opened by one of them no longer point at it.
    bool ok = MakeIdTable(db, "wy_urls") && MakeIdTable(db, "wy_visits") &&
              MakeIdTable(db, "wy_segments") && MakeIdTable(db, "wy_links") &&
              MakeIdTable(db, "wy_downloads") && MakeIdTable(db, "wy_clusters") &&
              CollectBySite(db, "wy_urls", "urls", "SELECT id, url FROM urls", sites, OfUrl);
    if (ok && visits) {
        ok = db.Exec("INSERT INTO temp.wy_visits SELECT id FROM visits WHERE url IN "
                     "(SELECT id FROM temp.wy_urls)") &&
             db.Exec("UPDATE visits SET from_visit=0 WHERE from_visit IN (SELECT id FROM "
                     "temp.wy_visits) AND id NOT IN (SELECT id FROM temp.wy_visits)") &&
             (!db.HasColumns("visits", {"opener_visit"}) ||
              db.Exec("UPDATE visits SET opener_visit=0 WHERE opener_visit IN (SELECT id FROM "
                      "temp.wy_visits) AND id NOT IN (SELECT id FROM temp.wy_visits)"));
    }
    // What hangs on the visits: sources, annotations, clusters, journeys.
    ok = ok &&
         RunIf(db, {"visit_source"},
               "DELETE FROM visit_source WHERE id IN (SELECT id FROM temp.wy_visits)") &&
         RunIf(db, {"content_annotations"},
               "DELETE FROM content_annotations WHERE visit_id IN (SELECT id FROM temp.wy_visits)") &&
         RunIf(db, {"context_annotations"},
               "DELETE FROM context_annotations WHERE visit_id IN (SELECT id FROM temp.wy_visits)") &&
         RunIf(db, {"clusters_and_visits"},
               "INSERT OR IGNORE INTO temp.wy_clusters SELECT cluster_id FROM clusters_and_visits "
               "WHERE visit_id IN (SELECT id FROM temp.wy_visits)") &&
         RunIf(db, {"clusters_and_visits"},
               "DELETE FROM clusters_and_visits WHERE visit_id IN (SELECT id FROM temp.wy_visits)") &&
         RunIf(db, {"cluster_visit_duplicates"},
               "DELETE FROM cluster_visit_duplicates WHERE visit_id IN (SELECT id FROM "
               "temp.wy_visits) OR duplicate_visit_id IN (SELECT id FROM temp.wy_visits)") &&
         RunIf(db, {"cluster_keywords", "clusters_and_visits"},
               "DELETE FROM cluster_keywords WHERE cluster_id IN (SELECT id FROM temp.wy_clusters) "
               "AND cluster_id NOT IN (SELECT cluster_id FROM clusters_and_visits)") &&
         RunIf(db, {"clusters", "clusters_and_visits"},
               "DELETE FROM clusters WHERE cluster_id IN (SELECT id FROM temp.wy_clusters) "
               "AND cluster_id NOT IN (SELECT cluster_id FROM clusters_and_visits)") &&
         RemoveJourneyEntries(db);
    // The :visited states of the sites' links, and of links shown on the sites' pages.
    ok = ok &&
         RunIf(db, {"visited_links"},
               "INSERT OR IGNORE INTO temp.wy_links SELECT id FROM visited_links WHERE "
               "link_url_id IN (SELECT id FROM temp.wy_urls)") &&
         CollectBySite(db, "wy_links", "visited_links",
                       "SELECT id, top_level_url, frame_url FROM visited_links", sites, OfUrl) &&
         (!db.HasColumns("visits", {"visited_link_id"}) ||
          db.Exec("UPDATE visits SET visited_link_id=0 WHERE visited_link_id IN (SELECT id FROM "
                  "temp.wy_links)")) &&
         RunIf(db, {"visited_links"},
               "DELETE FROM visited_links WHERE id IN (SELECT id FROM temp.wy_links)");
    // The visits themselves, the search terms, the segments of the most-visited list.
    ok = ok && (!visits || db.Exec("DELETE FROM visits WHERE id IN (SELECT id FROM temp.wy_visits)")) &&
         RunIf(db, {"keyword_search_terms"},
               "DELETE FROM keyword_search_terms WHERE url_id IN (SELECT id FROM temp.wy_urls)") &&
         RunIf(db, {"segments"},
               "INSERT INTO temp.wy_segments SELECT id FROM segments WHERE url_id IN (SELECT id "
               "FROM temp.wy_urls)") &&
         RunIf(db, {"segment_usage"},
               "DELETE FROM segment_usage WHERE segment_id IN (SELECT id FROM temp.wy_segments)") &&
         RunIf(db, {"segments"},
               "DELETE FROM segments WHERE id IN (SELECT id FROM temp.wy_segments)");
    // The downloads from the sites, or started on their pages, with their address chains.
    ok = ok &&
         CollectBySite(db, "wy_downloads", "downloads",
                       "SELECT id, tab_url, tab_referrer_url, site_url, referrer FROM downloads",
                       sites, OfUrl) &&
         CollectBySite(db, "wy_downloads", "downloads_url_chains",
                       "SELECT id, url FROM downloads_url_chains", sites, OfUrl) &&
         DownloadGuids(db, downloads) &&
         RunIf(db, {"downloads_url_chains"},
               "DELETE FROM downloads_url_chains WHERE id IN (SELECT id FROM temp.wy_downloads)") &&
         RunIf(db, {"downloads_slices"},
               "DELETE FROM downloads_slices WHERE download_id IN (SELECT id FROM "
               "temp.wy_downloads)") &&
         RunIf(db, {"downloads"},
               "DELETE FROM downloads WHERE id IN (SELECT id FROM temp.wy_downloads)");
    return ok && db.Exec("DELETE FROM urls WHERE id IN (SELECT id FROM temp.wy_urls)");
}

bool CTraceAtomChromium::RemoveSitesFromFavicons(CBrowserDatabase& db, const SiteSet& sites,
                                                 const std::set<std::wstring>& bookmarked) {
    if (!db.HasColumns("icon_mapping", {"id", "page_url", "icon_id"})) return true;
    if (!MakeIdTable(db, "wy_maps") || !MakeIdTable(db, "wy_icons")) return false;
    // A bookmarked page keeps its icon, as the browser keeps it.
    return CollectWhere(db, "wy_maps", "icon_mapping", "SELECT id, page_url FROM icon_mapping",
                        [&](const std::wstring& page) {
                            return sites.count(WyBrowserSite::OfUrl(page)) && !bookmarked.count(page);
                        }) &&
           db.Exec("INSERT OR IGNORE INTO temp.wy_icons SELECT icon_id FROM icon_mapping WHERE "
                   "id IN (SELECT id FROM temp.wy_maps)") &&
           db.Exec("DELETE FROM icon_mapping WHERE id IN (SELECT id FROM temp.wy_maps)") &&
           RunIf(db, {"favicon_bitmaps"},
                 "DELETE FROM favicon_bitmaps WHERE icon_id IN (SELECT id FROM temp.wy_icons) "
                 "AND icon_id NOT IN (SELECT icon_id FROM icon_mapping)") &&
           RunIf(db, {"favicons"},
                 "DELETE FROM favicons WHERE id IN (SELECT id FROM temp.wy_icons) AND id NOT IN "
                 "(SELECT icon_id FROM icon_mapping)");
}

bool CTraceAtomChromium::RemoveSitesFromLists(std::vector<Opened>& opened, const SiteSet& sites,
                                              bool whole) {
    using WyBrowserSite::OfUrl;
    CBrowserDatabase* top = Find(opened, L"Top Sites");
    CBrowserDatabase* shortcuts = Find(opened, L"Shortcuts");
    CBrowserDatabase* predictor = Find(opened, L"Network Action Predictor");
    CBrowserDatabase* webData = Find(opened, L"Web Data");
    static const char* const kPredictorKeyTables[] = {
        "resource_prefetch_predictor_host_redirect", "resource_prefetch_predictor_origin",
        "lcp_critical_path_predictor", "lcp_critical_path_predictor_initiator_origin"};
    bool ok = (!top || RemoveRowsOfSites(*top, "top_sites", "url", OfUrl, sites, whole)) &&
              (!shortcuts ||
               RemoveRowsOfSites(*shortcuts, "omni_box_shortcuts", "url", OfUrl, sites, whole)) &&
              (!predictor || RemoveRowsOfSites(*predictor, "network_action_predictor", "url",
                                               OfUrl, sites, whole));
    for (const char* table : kPredictorKeyTables) {
        ok = ok && (!predictor || RemoveRowsOfSites(*predictor, table, "key", SiteOfKey, sites, whole));
    }
    // The search engines the browser made by itself from a site's pages; those it ships with,
    // those of a policy and those the user made stay.
    if (ok && webData &&
        webData->HasColumns("keywords", {"id", "originating_url", "url", "safe_for_autoreplace",
                                         "prepopulate_id", "created_by_policy"})) {
        ok = MakeIdTable(*webData, "wy_rows") &&
             CollectBySite(*webData, "wy_rows", "keywords",
                           "SELECT id, originating_url, url FROM keywords WHERE "
                           "safe_for_autoreplace=1 AND prepopulate_id=0 AND created_by_policy=0 "
                           "AND originating_url<>''",
                           sites, OfUrl) &&
             webData->Exec("DELETE FROM keywords WHERE id IN (SELECT id FROM temp.wy_rows)");
    }
    return ok;
}

std::set<std::wstring> CTraceAtomChromium::BookmarkedUrls(const std::wstring& profile) {
    std::set<std::wstring> urls;
    std::string text;
    if (!ReadSmallFile(Child(profile, L"Bookmarks"), kMostBookmarkBytes, &text)) return urls;
    const nlohmann::json bookmarks = nlohmann::json::parse(text, nullptr, false);
    if (bookmarks.is_object() && bookmarks.contains("roots"))
        CollectBookmarks(bookmarks["roots"], &urls);
    return urls;
}

// ---------------------------------------------------------------------------------------------
// Downloads

void CTraceAtomChromium::ScanDownloads(const Profile& profile) {
    const std::wstring path = Child(profile.strFolder, L"History");
    CBrowserDatabase db;
    if (!OpenProfileDatabase(profile, path, db) ||
        !db.HasColumns("downloads", {"id", "guid", "target_path", "current_path", "tab_url"}))
        return;
    const bool chains = db.HasColumns("downloads_url_chains", {"id", "chain_index", "url"});
    CBrowserStatement rows(db, chains ? "SELECT guid, target_path, current_path, (SELECT url FROM "
                                        "downloads_url_chains c WHERE c.id=downloads.id ORDER BY "
                                        "chain_index DESC LIMIT 1), tab_url FROM downloads"
                                      : "SELECT guid, target_path, current_path, tab_url, tab_url "
                                        "FROM downloads");
    while (rows.Step()) {
        if (!CheckContinue()) return;
        const std::wstring guid = rows.Text(0);
        if (guid.empty()) continue;  // no way to name it again in the clean
        std::wstring file = rows.Text(1);
        if (file.empty()) file = rows.Text(2);
        std::wstring from = rows.Text(3);
        if (from.empty()) from = rows.Text(4);
        std::wstring scheme, host;
        const std::wstring detail = WyBrowserSite::SplitUrl(from, &scheme, &host) && !host.empty()
                                        ? L"from " + WyBrowserSite::Entry(scheme, host)
                                        : std::wstring();
        CTraceData* trace = NewTrace(profile.strFolder, path, db.FinalPath(), file, detail);
        if (!trace) continue;
        CTraceDataPtr held(trace);
        trace->m_mapString[TraceField::kRecord] = guid;
        AddTrace(trace);
    }
}

void CTraceAtomChromium::CleanDownloads(Chosen& chosen) {
    CLevelDbLog copies;
    const CLevelDbLog::Result copy = OpenDownloadCopies(chosen, &copies);
    if (copy != CLevelDbLog::Result::kOk && copy != CLevelDbLog::Result::kMissing) {
        MarkAllLeft(chosen, ReasonOfCopy(copy));
        return;
    }
    std::set<std::wstring> guids;
    for (CTraceData* trace : chosen.traces) guids.insert(trace->m_mapString[TraceField::kRecord]);
    std::vector<Opened> opened;
    Result result = BeginAll(chosen, {}, &opened);
    if (result == Result::kOk) {
        CBrowserDatabase& db = *opened[0].db;
        bool ok = MakeIdTable(db, "wy_downloads");
        {
            CBrowserStatement add(db, "INSERT OR IGNORE INTO temp.wy_downloads SELECT id FROM "
                                      "downloads WHERE guid=?1");
            for (const std::wstring& guid : guids) {
                add.Reset();
                ok = ok && add.Bind(1, guid).Run();
            }
        }
        ok = ok &&
             RunIf(db, {"downloads_url_chains"},
                   "DELETE FROM downloads_url_chains WHERE id IN (SELECT id FROM temp.wy_downloads)") &&
             RunIf(db, {"downloads_slices"},
                   "DELETE FROM downloads_slices WHERE download_id IN (SELECT id FROM "
                   "temp.wy_downloads)") &&
             db.Exec("DELETE FROM downloads WHERE id IN (SELECT id FROM temp.wy_downloads)");
        result = FinishAll(opened, ok);
    }
    if (result == Result::kOk && copy == CLevelDbLog::Result::kOk &&
        !RemoveDownloadCopies(copies, guids, chosen.bWholeProfile)) {
        MarkAllLeft(chosen, kCopyLeft);
        return;
    }
    Conclude(chosen, result);
}

CLevelDbLog::Result CTraceAtomChromium::OpenDownloadCopies(const Chosen& chosen,
                                                           CLevelDbLog* copies) {
    const size_t folder = chosen.strPlace.find_last_of(L'\\');
    const size_t final = chosen.strFinal.find_last_of(L'\\');
    if (folder == std::wstring::npos || final == std::wstring::npos) return CLevelDbLog::Result::kFailed;
    return copies->Open(chosen.strPlace.substr(0, folder) + L"\\" + kDownloadCopies,
                        chosen.strFinal.substr(0, final) + L"\\" + kDownloadCopies);
}

bool CTraceAtomChromium::RemoveDownloadCopies(CLevelDbLog& copies,
                                              const std::set<std::wstring>& guids, bool every) {
    std::set<std::string> keys;
    for (const std::wstring& guid : guids) {
        std::string ascii;
        for (wchar_t c : guid) {
            if (c > 0x7F) return false;  // no guid the browser writes
            ascii += static_cast<char>(c);
        }
        keys.insert(kDownloadKeyPrefix + ascii);
        // The copies the logs hold of it, whatever number the browser's version gives them.
        for (const std::string& key : copies.LoggedKeys()) {
            if (key.size() > ascii.size() && key.compare(key.size() - ascii.size(), ascii.size(), ascii) == 0 &&
                key.find(kDownloadKeyPart) != std::string::npos)
                keys.insert(key);
        }
    }
    if (every) {
        for (const std::string& key : copies.LoggedKeys())
            if (key.find(kDownloadKeyPart) != std::string::npos) keys.insert(key);
    }
    return copies.Delete(std::vector<std::string>(keys.begin(), keys.end())) == CLevelDbLog::Result::kOk;
}
