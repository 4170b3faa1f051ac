// TraceAtomFirefoxHistory.cpp: the "firefox" atom's history (per site) and downloads (one by
// one) in places.sqlite, and the pages' icons in favicons.sqlite.
#include "TraceAtoms/TraceAtomFirefox.h"

#include <map>
#include <new>

#include "TraceAtoms/BrowserSite.h"
#include "TraceAtoms/TraceText.h"
#include "WyTraceVocabulary.h"

namespace {

using Result = CBrowserDatabase::Result;

// A download's file, and the place's annotations that belong to downloads.
const char kDownloadFileSql[] =
    "(SELECT a.content FROM moz_annos a JOIN moz_anno_attributes n ON n.id=a.anno_attribute_id "
    "WHERE a.place_id=p.id AND n.name='downloads/destinationFileURI')";
const char kDownloadAnnoIds[] =
    "SELECT id FROM moz_anno_attributes WHERE name LIKE 'downloads/%'";

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// The file a download went to, from its file address ("file:///C:/Users/x/a%20b.pdf" gives
// "C:\Users\x\a b.pdf"); the address itself when it is none.
std::wstring FileOfUri(const std::wstring& uri) {
    if (uri.compare(0, 8, L"file:///") != 0) return uri;
    std::string bytes;
    for (size_t i = 8; i < uri.size(); ++i) {
        if (uri[i] == L'%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 &&
            HexValue(uri[i + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
            i += 2;
        } else if (uri[i] < 0x80) {
            bytes += static_cast<char>(uri[i]);
        } else {
            return uri;  // not an address as the browser writes it
        }
    }
    std::wstring path;
    if (!Utf8ToWide(bytes.c_str(), &path)) return uri;
    const bool drive = path.size() >= 2 && path[1] == L':';
    if (!drive) return L"/" + path;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

bool HasColumn(CBrowserDatabase& db, const char* table, const char* column) {
    return db.HasColumns(table, {column});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// History

void CTraceAtomFirefox::ScanHistory(const Profile& profile) {
    const std::wstring path = Child(profile.strFolder, L"places.sqlite");
    CBrowserDatabase db;
    if (!OpenProfileDatabase(profile, path, db) || !db.HasColumns("moz_places", {"id", "url"}) ||
        !db.HasColumns("moz_historyvisits", {"place_id"}))
        return;
    const bool bookmarks = db.HasColumns("moz_bookmarks", {"fk"});
    const std::string sql =
        std::string("SELECT url, (SELECT count(*) FROM moz_historyvisits v WHERE v.place_id=p.id), ") +
        (bookmarks ? "EXISTS (SELECT 1 FROM moz_bookmarks b WHERE b.fk=p.id)" : "0") +
        " FROM moz_places p";
    CBrowserStatement rows(db, sql.c_str());
    SiteSummaries sites;
    while (rows.Step()) {
        const long long visits = rows.Int(1);
        if (visits == 0 && rows.Int(2)) continue;  // a bookmark never visited is no history
        CountPage(&sites, rows.Text(0), static_cast<unsigned long long>(visits));
    }
    if (rows.Failed()) return;
    OfferSites(profile, path, db, sites);
}

void CTraceAtomFirefox::CleanHistory(Chosen& chosen) {
    const SiteSet sites = SitesOf(chosen);
    std::vector<Opened> opened;
    Result result = BeginAll(chosen, {L"favicons.sqlite"}, &opened);
    if (result != Result::kOk) {
        Conclude(chosen, result);
        return;
    }
    CBrowserDatabase& places = *opened[0].db;
    std::set<std::wstring> gone;
    bool ok = MakeIdTable(places, "wy_places") && MakeIdTable(places, "wy_visits") &&
              CollectBySite(places, "wy_places", "moz_places", "SELECT id, url FROM moz_places",
                            sites, WyBrowserSite::OfUrl) &&
              places.Exec("INSERT INTO temp.wy_visits SELECT id FROM moz_historyvisits WHERE "
                          "place_id IN (SELECT id FROM temp.wy_places)") &&
              RemoveVisitsAndPlaces(places, &gone);
    if (ok) {
        if (CBrowserDatabase* icons = Find(opened, L"favicons.sqlite")) {
            // A bookmark's page keeps its icon, and its site its own icon.
            const std::set<std::wstring> kept = PlacesOfSites(places, sites);
            SiteSet rootSites = sites;
            for (const std::wstring& url : kept) rootSites.erase(WyBrowserSite::OfUrl(url));
            ok = RemovePageIcons(
                *icons,
                [&](const std::wstring& page) {
                    return sites.count(WyBrowserSite::OfUrl(page)) && !kept.count(page);
                },
                rootSites);
        }
    }
    result = FinishAll(opened, ok);
    Conclude(chosen, result);
}

bool CTraceAtomFirefox::RemoveVisitsAndPlaces(CBrowserDatabase& db, std::set<std::wstring>* gone) {
    const char* const tables[] = {"wy_unvisited", "wy_gone", "wy_origins", "wy_queries"};
    for (const char* table : tables) {
        if (!MakeIdTable(db, table)) return false;
    }
    // A place that a bookmark or a keyword names stays, whatever its own count says.
    std::string keep = HasColumn(db, "moz_places", "foreign_count") ? " AND foreign_count=0" : "";
    if (db.HasColumns("moz_bookmarks", {"fk"}))
        keep += " AND id NOT IN (SELECT fk FROM moz_bookmarks WHERE fk IS NOT NULL)";
    if (db.HasColumns("moz_keywords", {"place_id"}))
        keep += " AND id NOT IN (SELECT place_id FROM moz_keywords WHERE place_id IS NOT NULL)";
    const std::string findGone =
        "INSERT INTO temp.wy_gone SELECT id FROM moz_places WHERE id IN (SELECT id FROM "
        "temp.wy_unvisited)" + keep;
    // The visits; visits of other places that came from one of them no longer point at it.
    bool ok =
        (!HasColumn(db, "moz_historyvisits", "from_visit") ||
         db.Exec("UPDATE moz_historyvisits SET from_visit=0 WHERE from_visit IN (SELECT id FROM "
                 "temp.wy_visits) AND id NOT IN (SELECT id FROM temp.wy_visits)")) &&
        RunIf(db, {"moz_historyvisits_extra"},
              "DELETE FROM moz_historyvisits_extra WHERE visit_id IN (SELECT id FROM temp.wy_visits)") &&
        db.Exec("DELETE FROM moz_historyvisits WHERE id IN (SELECT id FROM temp.wy_visits)") &&
        db.Exec("INSERT INTO temp.wy_unvisited SELECT id FROM temp.wy_places WHERE id NOT IN "
                "(SELECT place_id FROM moz_historyvisits WHERE place_id IS NOT NULL)") &&
        db.Exec(findGone.c_str());
    if (!ok) return false;
    {
        CBrowserStatement urls(db, "SELECT url FROM moz_places WHERE id IN (SELECT id FROM temp.wy_gone)");
        while (urls.Step()) gone->insert(urls.Text(0));
        if (urls.Failed()) return false;
    }
    // What shows a place left without visits: what was typed to reach it, its metadata, its
    // new-tab entries, its download annotations.
    ok = (!HasColumn(db, "moz_historyvisits", "triggeringPlaceId") ||
          db.Exec("UPDATE moz_historyvisits SET triggeringPlaceId=NULL WHERE triggeringPlaceId "
                  "IN (SELECT id FROM temp.wy_gone)")) &&
         RunIf(db, {"moz_inputhistory"},
               "DELETE FROM moz_inputhistory WHERE place_id IN (SELECT id FROM temp.wy_unvisited)") &&
         (!db.HasColumns("moz_places_metadata", {"search_query_id", "referrer_place_id"}) ||
          (db.Exec("INSERT OR IGNORE INTO temp.wy_queries SELECT search_query_id FROM "
                   "moz_places_metadata WHERE (place_id IN (SELECT id FROM temp.wy_unvisited) OR "
                   "referrer_place_id IN (SELECT id FROM temp.wy_unvisited)) AND search_query_id "
                   "IS NOT NULL") &&
           db.Exec("DELETE FROM moz_places_metadata WHERE place_id IN (SELECT id FROM "
                   "temp.wy_unvisited) OR referrer_place_id IN (SELECT id FROM temp.wy_unvisited)") &&
           RunIf(db, {"moz_places_metadata_search_queries"},
                 "DELETE FROM moz_places_metadata_search_queries WHERE id IN (SELECT id FROM "
                 "temp.wy_queries) AND id NOT IN (SELECT search_query_id FROM "
                 "moz_places_metadata WHERE search_query_id IS NOT NULL)"))) &&
         RunIf(db, {"moz_newtab_shortcuts_interaction"},
               "DELETE FROM moz_newtab_shortcuts_interaction WHERE place_id IN (SELECT id FROM "
               "temp.wy_unvisited)") &&
         RunIf(db, {"moz_annos"},
               "DELETE FROM moz_annos WHERE place_id IN (SELECT id FROM temp.wy_gone)") &&
         RunIf(db, {"moz_annos", "moz_anno_attributes"},
               "DELETE FROM moz_annos WHERE place_id IN (SELECT id FROM temp.wy_unvisited) AND "
               "anno_attribute_id IN (SELECT id FROM moz_anno_attributes WHERE name LIKE "
               "'downloads/%')");
    // The bookmarked places that stay: no visit is counted or dated any more; the others'
    // counts and dates as their remaining visits give them. The browser computes their ranks
    // again where it can be told to.
    const bool recalc = HasColumn(db, "moz_places", "recalc_frecency");
    const std::string reset =
        std::string("UPDATE moz_places SET visit_count=0, last_visit_date=NULL, typed=0") +
        (recalc ? ", recalc_frecency=1" : "") +
        " WHERE id IN (SELECT id FROM temp.wy_unvisited) AND id NOT IN (SELECT id FROM temp.wy_gone)";
    const std::string recount =
        std::string("UPDATE moz_places SET visit_count=(SELECT count(*) FROM moz_historyvisits v "
                    "WHERE v.place_id=moz_places.id AND v.visit_type NOT IN (0,4,7,8,9)), "
                    "last_visit_date=(SELECT max(visit_date) FROM moz_historyvisits v WHERE "
                    "v.place_id=moz_places.id)") +
        (recalc ? ", recalc_frecency=1" : "") +
        " WHERE id IN (SELECT id FROM temp.wy_places) AND id NOT IN (SELECT id FROM temp.wy_unvisited)";
    const bool counted = db.HasColumns("moz_places", {"visit_count", "last_visit_date", "typed"}) &&
                         db.HasColumns("moz_historyvisits", {"visit_type", "visit_date"});
    ok = ok && (!counted || (db.Exec(reset.c_str()) && db.Exec(recount.c_str())));
    // The places that go, and their origins when no place is left of one.
    const bool origins = HasColumn(db, "moz_places", "origin_id") && db.HasTable("moz_origins");
    ok = ok &&
         (!origins ||
          db.Exec("INSERT OR IGNORE INTO temp.wy_origins SELECT origin_id FROM moz_places WHERE "
                  "id IN (SELECT id FROM temp.wy_gone) AND origin_id IS NOT NULL")) &&
         RunIf(db, {"moz_places_extra"},
               "DELETE FROM moz_places_extra WHERE place_id IN (SELECT id FROM temp.wy_gone)") &&
         db.Exec("DELETE FROM moz_places WHERE id IN (SELECT id FROM temp.wy_gone)") &&
         (!origins ||
          db.Exec("DELETE FROM moz_origins WHERE id IN (SELECT id FROM temp.wy_origins) AND id "
                  "NOT IN (SELECT origin_id FROM moz_places WHERE origin_id IS NOT NULL)")) &&
         (!origins || !HasColumn(db, "moz_origins", "recalc_frecency") ||
          db.Exec("UPDATE moz_origins SET recalc_frecency=1 WHERE id IN (SELECT id FROM "
                  "temp.wy_origins)"));
    return ok;
}

std::set<std::wstring> CTraceAtomFirefox::PlacesOfSites(CBrowserDatabase& db, const SiteSet& sites) {
    std::set<std::wstring> urls;
    CBrowserStatement rows(db, "SELECT url FROM moz_places WHERE id IN (SELECT id FROM temp.wy_places)");
    while (rows.Step()) {
        const std::wstring url = rows.Text(0);
        if (sites.count(WyBrowserSite::OfUrl(url))) urls.insert(url);
    }
    return urls;
}

bool CTraceAtomFirefox::RemovePageIcons(CBrowserDatabase& db,
                                        const std::function<bool(const std::wstring&)>& goes,
                                        const SiteSet& rootSites) {
    if (!db.HasColumns("moz_pages_w_icons", {"id", "page_url"})) return true;
    if (!MakeIdTable(db, "wy_pages") || !MakeIdTable(db, "wy_icons")) return false;
    if (!CollectWhere(db, "wy_pages", "moz_pages_w_icons", "SELECT id, page_url FROM moz_pages_w_icons",
                      goes))
        return false;
    const bool mapped = db.HasColumns("moz_icons_to_pages", {"page_id", "icon_id"});
    const bool roots = db.HasColumns("moz_icons", {"id", "icon_url", "root"});
    bool ok = (!mapped ||
               (db.Exec("INSERT OR IGNORE INTO temp.wy_icons SELECT icon_id FROM "
                        "moz_icons_to_pages WHERE page_id IN (SELECT id FROM temp.wy_pages)") &&
                db.Exec("DELETE FROM moz_icons_to_pages WHERE page_id IN (SELECT id FROM "
                        "temp.wy_pages)"))) &&
              db.Exec("DELETE FROM moz_pages_w_icons WHERE id IN (SELECT id FROM temp.wy_pages)") &&
              (!roots || rootSites.empty() ||
               CollectBySite(db, "wy_icons", "moz_icons",
                             "SELECT id, icon_url FROM moz_icons WHERE root=1", rootSites,
                             WyBrowserSite::OfUrl));
    if (ok && db.HasTable("moz_icons")) {
        ok = db.Exec(mapped ? "DELETE FROM moz_icons WHERE id IN (SELECT id FROM temp.wy_icons) "
                              "AND id NOT IN (SELECT icon_id FROM moz_icons_to_pages)"
                            : "DELETE FROM moz_icons WHERE id IN (SELECT id FROM temp.wy_icons)");
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Downloads

void CTraceAtomFirefox::ScanDownloads(const Profile& profile) {
    const std::wstring path = Child(profile.strFolder, L"places.sqlite");
    CBrowserDatabase db;
    if (!OpenProfileDatabase(profile, path, db) ||
        !db.HasColumns("moz_places", {"id", "url", "guid"}) ||
        !db.HasColumns("moz_historyvisits", {"place_id", "visit_type"}) ||
        !db.HasColumns("moz_annos", {"place_id", "anno_attribute_id", "content"}) ||
        !db.HasColumns("moz_anno_attributes", {"id", "name"}))
        return;
    const std::string sql =
        std::string("SELECT p.guid, p.url, ") + kDownloadFileSql +
        " FROM moz_places p WHERE p.id IN (SELECT place_id FROM moz_historyvisits WHERE "
        "visit_type=7) OR p.id IN (SELECT place_id FROM moz_annos WHERE anno_attribute_id IN (" +
        kDownloadAnnoIds + "))";
    CBrowserStatement rows(db, sql.c_str());
    while (rows.Step()) {
        if (!CheckContinue()) return;
        const std::wstring guid = rows.Text(0);
        if (guid.empty()) continue;  // no way to name it again in the clean
        const std::wstring url = rows.Text(1);
        const std::wstring file = rows.Text(2);
        std::wstring scheme, host;
        const std::wstring detail = WyBrowserSite::SplitUrl(url, &scheme, &host) && !host.empty()
                                        ? L"from " + WyBrowserSite::Entry(scheme, host)
                                        : std::wstring();
        CTraceData* trace = NewTrace(profile.strFolder, path, db.FinalPath(),
                                     file.empty() ? url : FileOfUri(file), detail);
        if (!trace) continue;
        CTraceDataPtr held(trace);
        trace->m_mapString[TraceField::kRecord] = guid;
        AddTrace(trace);
    }
}

void CTraceAtomFirefox::CleanDownloads(Chosen& chosen) {
    std::vector<Opened> opened;
    Result result = BeginAll(chosen, {L"favicons.sqlite"}, &opened);
    if (result != Result::kOk) {
        Conclude(chosen, result);
        return;
    }
    CBrowserDatabase& places = *opened[0].db;
    bool ok = MakeIdTable(places, "wy_places") && MakeIdTable(places, "wy_visits");
    {
        CBrowserStatement add(places, "INSERT OR IGNORE INTO temp.wy_places SELECT id FROM "
                                      "moz_places WHERE guid=?1");
        for (CTraceData* trace : chosen.traces) {
            add.Reset();
            ok = ok && add.Bind(1, trace->m_mapString[TraceField::kRecord]).Run();
        }
    }
    // Only the download: its visit and its annotations; the place goes when nothing else of
    // the history holds it.
    const std::string annos =
        std::string("DELETE FROM moz_annos WHERE place_id IN (SELECT id FROM temp.wy_places) AND "
                    "anno_attribute_id IN (") + kDownloadAnnoIds + ")";
    std::set<std::wstring> gone;
    ok = ok &&
         places.Exec("INSERT INTO temp.wy_visits SELECT id FROM moz_historyvisits WHERE place_id "
                     "IN (SELECT id FROM temp.wy_places) AND visit_type=7") &&
         places.Exec(annos.c_str()) && RemoveVisitsAndPlaces(places, &gone);
    if (ok) {
        if (CBrowserDatabase* icons = Find(opened, L"favicons.sqlite"))
            ok = RemovePageIcons(*icons, [&](const std::wstring& page) { return gone.count(page) != 0; },
                                 SiteSet());
    }
    result = FinishAll(opened, ok);
    Conclude(chosen, result);
}
