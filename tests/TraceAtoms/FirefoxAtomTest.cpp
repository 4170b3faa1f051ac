// FirefoxAtomTest.cpp: the "firefox" atom on a profiles.ini folder made from the browser's own
// schemas: what it offers of each kind, a site's history removed from every list the browser
// shows (bookmarked places stay, without their visits), every site of a profile, cookies, form
// entries and downloads, a profile the browser holds, and the places outside the rule's reach.
#include <windows.h>

#include <gtest/gtest.h>

#include "BrowserAtomKit.h"
#include "support/BrowserProfileKit.h"
#include "support/ScopedUnixLink.h"

namespace {

using BrowserTest::AtomRun;
using BrowserTest::ExpectValid;
using BrowserTest::Of;
using BrowserTest::Rows;
using BrowserTest::RowsWith;
using SqliteTest::Scalar;

const wchar_t kProfile[] = L"k3j9x2ab.default-release";
const wchar_t kOther[] = L"w0rk1234.work";

// What the browser reads for its history sidebar and library, the address bar's history and
// typed input, the origins it fills in from history, its recent-browsing metadata and its
// downloads list.
const char* const kHistoryQueries[] = {
    "SELECT h.url, h.title FROM moz_places h WHERE h.hidden = 0 AND h.last_visit_date NOT NULL "
    "ORDER BY h.last_visit_date DESC",
    "SELECT h.url, v.visit_date FROM moz_historyvisits v JOIN moz_places h ON h.id = v.place_id",
    "SELECT h.url, h.title FROM moz_places h WHERE h.visit_count > 0 OR h.typed > 0",
    "SELECT i.input, h.url FROM moz_inputhistory i JOIN moz_places h ON h.id = i.place_id",
    "SELECT o.prefix || o.host FROM moz_origins o WHERE EXISTS (SELECT 1 FROM moz_places h WHERE "
    "h.origin_id = o.id AND h.visit_count > 0)",
    "SELECT h.url, q.terms FROM moz_places_metadata m JOIN moz_places h ON h.id = m.place_id "
    "LEFT JOIN moz_places_metadata_search_queries q ON q.id = m.search_query_id",
    "SELECT terms FROM moz_places_metadata_search_queries",
    "SELECT h.url, a.content FROM moz_annos a JOIN moz_places h ON h.id = a.place_id",
};
const wchar_t* const kDatabases[] = {L"places.sqlite", L"favicons.sqlite", L"cookies.sqlite",
                                     L"formhistory.sqlite"};

class FirefoxAtomTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BrowserKit::MakeFirefoxRoot(
            m_root, m_local, {L"Profiles/k3j9x2ab.default-release", L"Profiles/w0rk1234.work"}));
    }
    std::wstring Db(const std::wstring& profile, const std::wstring& name) const {
        return m_root + L"\\Profiles\\" + profile + L"\\" + name;
    }
    std::vector<std::string> Shown(const std::string& text) const {
        std::vector<std::string> shown;
        for (const char* sql : kHistoryQueries) {
            for (const std::string& row : RowsWith(Db(kProfile, L"places.sqlite"), sql, text))
                shown.push_back(row);
        }
        return shown;
    }
    void ExpectEveryDatabaseValid() const {
        for (const wchar_t* name : kDatabases) ExpectValid(Db(kProfile, name));
    }
    bool Make(AtomRun& run, const char* data) {
        return run.Make("firefox", m_root, data, m_local);
    }

    WyTest::TempDir m_home{L"firefox"};
    std::wstring m_root = m_home / L"Roaming\\Mozilla\\Firefox";
    std::wstring m_local = m_home / L"Local\\Mozilla\\Firefox";
    WyTest::RecordingHistory m_history;
};

TEST_F(FirefoxAtomTest, OffersEachKindPerSiteFieldDownloadOrProfile) {
    const std::wstring p = kProfile;
    const struct {
        const char* data;
        std::map<std::wstring, std::wstring> expected;
    } kinds[] = {
        {"history",
         {{p + L"|https://www.example.org", L"2 pages, 3 visits"},
          {p + L"|https://news.example.com", L"3 pages, 3 visits"},
          {p + L"|https://online.mybank.com", L"1 page, 2 visits"},
          {p + L"|https://files.example.net", L"1 page, 1 visit"},
          {std::wstring(kOther) + L"|https://shop.example.net", L"1 page, 1 visit"}}},
        {"cookies",
         {{p + L"|example.org", L"1 cookie"}, {p + L"|www.example.org", L"1 cookie"},
          {p + L"|news.example.com", L"1 cookie"}, {p + L"|mybank.com", L"1 cookie"},
          {p + L"|online.mybank.com", L"1 cookie"}}},
        {"formdata",
         {{p + L"|searchbar-history", L"1 entry"}, {p + L"|fullname", L"2 entries"},
          {p + L"|email", L"1 entry"}, {p + L"|q", L"1 entry"}}},
        {"downloads",
         {{p + L"|C:\\Users\\Public\\Downloads\\report.pdf", L"from https://files.example.net"}}},
        {"cache", {{p + L"|cache2, startupCache", L"2 files"}}},
        {"sessions", {{p + L"|sessionstore.jsonlz4, sessionstore-backups", L"2 files"}}},
        {"sitestorage", {{p + L"|storage\\default", L"1 file"}}},
    };
    for (const auto& kind : kinds) {
        AtomRun run;
        ASSERT_TRUE(Make(run, kind.data)) << kind.data;
        EXPECT_EQ(run.Scan(), kind.expected) << kind.data;
    }
    // The scan changed nothing and made no file beside the databases.
    EXPECT_FALSE(WyTest::FileExists(Db(kProfile, L"places.sqlite-shm")));
    EXPECT_FALSE(WyTest::FileExists(Db(kOther, L"places.sqlite-wal")));
}

TEST_F(FirefoxAtomTest, ASiteLeavesEveryHistoryListAndItsBookmarkStays) {
    AtomRun run;
    ASSERT_TRUE(Make(run, "history"));
    run.Scan();
    run.Clean(Of(kProfile, {L"https://news.example.com"}));
    // The clean made no file beside the database; its log is back in the file.
    EXPECT_FALSE(WyTest::FileExists(Db(kProfile, L"places.sqlite-shm")));
    EXPECT_FALSE(WyTest::FileExists(Db(kProfile, L"places.sqlite-wal")));
    EXPECT_EQ(run.Fates()[std::wstring(kProfile) + L"|https://news.example.com"], L"removed");
    EXPECT_EQ(Shown("news.example.com"), std::vector<std::string>());
    EXPECT_EQ(Shown("secret medical"), std::vector<std::string>());
    EXPECT_FALSE(BrowserTest::FileHolds(Db(kProfile, L"places.sqlite"), "secret medical"));
    ExpectEveryDatabaseValid();

    const std::wstring places = Db(kProfile, L"places.sqlite");
    // The bookmarked sports page stays, never visited now, with its bookmark and its icon.
    EXPECT_EQ(Rows(places, "SELECT id, visit_count, ifnull(last_visit_date, 'none') FROM moz_places "
                           "WHERE url LIKE '%news.example.com%'"),
              std::vector<std::string>{"8|0|none"});
    EXPECT_EQ(Scalar(places, "SELECT count(*) FROM moz_bookmarks WHERE type = 1"), 3);
    EXPECT_EQ(Rows(Db(kProfile, L"favicons.sqlite"),
                   "SELECT p.page_url, i.icon_url FROM moz_pages_w_icons p JOIN moz_icons_to_pages m "
                   "ON m.page_id = p.id JOIN moz_icons i ON i.id = m.icon_id WHERE p.page_url LIKE "
                   "'%news.example.com%'"),
              std::vector<std::string>{"https://news.example.com/sports|https://news.example.com/icon-32.png"});
    // The other sites keep theirs; a visit that came from a removed one no longer points at it.
    EXPECT_EQ(Rows(places, "SELECT from_visit, ifnull(triggeringPlaceId, 'none') FROM "
                           "moz_historyvisits WHERE id = 7"),
              std::vector<std::string>{"0|none"});
    EXPECT_EQ(Scalar(places, "SELECT count(*) FROM moz_historyvisits"), 6);
    EXPECT_EQ(Scalar(places, "SELECT count(*) FROM moz_inputhistory"), 2);
    EXPECT_EQ(Scalar(places, "SELECT count(*) FROM moz_annos"), 2);
    EXPECT_EQ(Scalar(Db(kOther, L"places.sqlite"), "SELECT count(*) FROM moz_historyvisits"), 1);
    ASSERT_EQ(m_history.m_vecRows.size(), 1u);
    EXPECT_EQ(m_history.m_vecRows[0].path.substr(m_history.m_vecRows[0].path.find(L'|')),
              L"|history|https://news.example.com");
}

TEST_F(FirefoxAtomTest, EverySiteOfAProfileLeavesItsBookmarksOnly) {
    AtomRun run;
    ASSERT_TRUE(Make(run, "history"));
    run.Scan();
    run.Clean(Of(kProfile));
    for (const char* sql : kHistoryQueries)
        EXPECT_EQ(Rows(Db(kProfile, L"places.sqlite"), sql), std::vector<std::string>()) << sql;
    const std::wstring places = Db(kProfile, L"places.sqlite");
    EXPECT_EQ(Rows(places, "SELECT url FROM moz_places ORDER BY id"),
              (std::vector<std::string>{"https://www.example.org/about",
                                        "https://support.mozilla.org/products/firefox",
                                        "https://news.example.com/sports"}));
    EXPECT_EQ(Rows(places, "SELECT host FROM moz_origins ORDER BY id"),
              (std::vector<std::string>{"www.example.org", "news.example.com", "support.mozilla.org"}));
    EXPECT_EQ(Rows(Db(kProfile, L"favicons.sqlite"), "SELECT page_url FROM moz_pages_w_icons ORDER BY id"),
              (std::vector<std::string>{"https://news.example.com/sports"}));
    ExpectEveryDatabaseValid();
    EXPECT_EQ(Scalar(Db(kOther, L"places.sqlite"), "SELECT count(*) FROM moz_places"), 1);
}

TEST_F(FirefoxAtomTest, AKeptSiteStaysInHistoryAndCookies) {
    const auto notBank = [](const CTraceData& trace) {
        return BrowserTest::Field(trace, TraceField::kSite).find(L"mybank.com") == std::wstring::npos;
    };
    const std::vector<std::string> before = Shown("mybank.com");
    ASSERT_FALSE(before.empty());
    for (const char* data : {"history", "cookies"}) {
        AtomRun run;
        ASSERT_TRUE(Make(run, data));
        run.Scan();
        run.Clean(notBank);
    }
    EXPECT_EQ(Shown("mybank.com"), before);
    EXPECT_EQ(Rows(Db(kProfile, L"cookies.sqlite"), "SELECT host FROM moz_cookies ORDER BY host"),
              (std::vector<std::string>{".mybank.com", "online.mybank.com"}));
    EXPECT_EQ(Rows(Db(kProfile, L"favicons.sqlite"),
                   "SELECT page_url FROM moz_pages_w_icons WHERE page_url LIKE '%mybank%'"),
              std::vector<std::string>{"https://online.mybank.com/accounts"});
    ExpectEveryDatabaseValid();
}

TEST_F(FirefoxAtomTest, CookiesFormEntriesAndDownloadsGoByTheirOwnKeys) {
    const struct {
        const char* data;
        std::vector<std::wstring> chosen;
        const wchar_t* database;
        const char* sql;
        std::vector<std::string> left;
    } cases[] = {
        {"cookies", {L"www.example.org", L"news.example.com"}, L"cookies.sqlite",
         "SELECT host FROM moz_cookies ORDER BY host", {".example.org", ".mybank.com", "online.mybank.com"}},
        // The entries, the sources only they named, and a tombstone each for a synced copy.
        {"formdata", {L"fullname", L"searchbar-history"}, L"formhistory.sqlite",
         "SELECT fieldname FROM moz_formhistory UNION ALL SELECT '#' || source FROM moz_sources "
         "UNION ALL SELECT guid FROM moz_deleted_formhistory ORDER BY 1",
         {"email", "frmAAAAAAA01", "frmAAAAAAA02", "frmAAAAAAA03", "q"}},
        // The download's visit, annotations, place, origin and page icon; the page it was
        // started from stays.
        {"downloads", {L"C:\\Users\\Public\\Downloads\\report.pdf"}, L"places.sqlite",
         "SELECT (SELECT count(*) FROM moz_annos), (SELECT count(*) FROM moz_historyvisits WHERE "
         "visit_type = 7), (SELECT count(*) FROM moz_places WHERE url LIKE '%files.example.net%'), "
         "(SELECT count(*) FROM moz_origins WHERE host = 'files.example.net'), (SELECT count(*) "
         "FROM moz_places WHERE id = 4)",
         {"0|0|0|0|1"}},
    };
    for (const auto& one : cases) {
        AtomRun run;
        ASSERT_TRUE(Make(run, one.data));
        run.Scan();
        run.Clean(Of(kProfile, one.chosen));
        EXPECT_EQ(Rows(Db(kProfile, one.database), one.sql), one.left) << one.data;
        for (const std::wstring& entry : one.chosen)
            EXPECT_EQ(run.Fates()[std::wstring(kProfile) + L"|" + entry], L"removed") << one.data;
    }
    EXPECT_EQ(Scalar(Db(kProfile, L"favicons.sqlite"),
                     "SELECT count(*) FROM moz_pages_w_icons WHERE page_url LIKE '%files.example%'"), 0);
    ExpectEveryDatabaseValid();
}

TEST_F(FirefoxAtomTest, ABrowserThatHoldsTheProfileLeavesItInUse) {
    AtomRun history;
    ASSERT_TRUE(Make(history, "history"));
    {
        // A running browser holds its profile's lock file, and its databases exclusively.
        const std::wstring lockPath = m_root + L"\\Profiles\\" + kProfile + L"\\parent.lock";
        ASSERT_TRUE(WyTest::WriteFileBytes(lockPath, ""));
        UniqueFile lock(CreateFileW(lockPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        EXPECT_EQ(history.Scan().size(), 1u);  // the other profile's one site
        EXPECT_EQ(history.Count(TraceField::kInUse), 1u);
    }
    {
        SqliteTest::LockHolder browser(Db(kProfile, L"places.sqlite"),
                                       "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
        ASSERT_TRUE(browser.WaitHeld());
        EXPECT_EQ(history.Scan().size(), 1u);
        EXPECT_EQ(history.Count(TraceField::kInUse), 1u);
    }
    history.Scan();
    {
        SqliteTest::LockHolder browser(Db(kProfile, L"favicons.sqlite"),
                                       "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
        ASSERT_TRUE(browser.WaitHeld());
        history.Clean(Of(kProfile));
    }
    EXPECT_EQ(history.Fates()[std::wstring(kProfile) + L"|https://news.example.com"], L"left: in use");
    EXPECT_EQ(Scalar(Db(kProfile, L"places.sqlite"), "SELECT count(*) FROM moz_historyvisits"), 9);
    EXPECT_TRUE(m_history.m_vecRows.empty());
}

TEST_F(FirefoxAtomTest, NothingOutsideTheRulesFolderOrWhereTheScanSawIt) {
    WyTest::TempDir elsewhere(L"firefoxvictim");
    ASSERT_TRUE(BrowserKit::MakeFirefoxRoot(elsewhere.path(), elsewhere / L"local", {L"victim"}));
    const std::wstring victim = elsewhere / L"victim";
    // profiles.ini naming folders outside the rule's, and a profile folder that is a link.
    WyTest::ScopedUnixLink linked(m_root + L"\\Profiles\\linked", victim);
    ASSERT_TRUE(linked.made());
    ASSERT_TRUE(WyTest::WriteFileBytes(
        m_root + L"\\profiles.ini",
        BrowserKit::ProfilesIniText({"Profiles/k3j9x2ab.default-release", "../../../" +
                                     WyTest::ToUtf8(elsewhere.path().substr(elsewhere.path().rfind(L'\\') + 1)) +
                                     "/victim", WyTest::ToUtf8(victim), "Profiles/linked"})));
    AtomRun history;
    ASSERT_TRUE(Make(history, "history"));
    for (const auto& trace : history.Scan())
        EXPECT_EQ(trace.first.find(kProfile), 0u) << WyTest::ToUtf8(trace.first);

    // The cache folder swapped for a link to the victim's at the prompt.
    AtomRun cache;
    ASSERT_TRUE(Make(cache, "cache"));
    ASSERT_EQ(cache.Scan().size(), 1u);
    const std::wstring cache2 = m_local + L"\\Profiles\\" + kProfile + L"\\cache2";
    ASSERT_TRUE(WyTest::RemoveTree(cache2));
    WyTest::ScopedUnixLink swapped(cache2, elsewhere / L"local\\victim\\cache2");
    ASSERT_TRUE(swapped.made());
    cache.Clean(Of(kProfile));
    EXPECT_TRUE(WyTest::FileExists(elsewhere / L"local\\victim\\cache2\\entries\\0A1B2C3D4E5F"));
    EXPECT_FALSE(WyTest::FileExists(m_local + L"\\Profiles\\" + kProfile +
                                    L"\\startupCache\\startupCache.8.little"));
    EXPECT_EQ(Scalar(victim + L"\\places.sqlite", "SELECT count(*) FROM moz_historyvisits"), 9);
}

}  // namespace
