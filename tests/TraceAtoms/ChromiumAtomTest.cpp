// ChromiumAtomTest.cpp: the "chromium" atom on a User Data folder made from the browser's own
// schemas: what it offers of each kind, a site's history removed everywhere the browser would
// show it again (and nothing of the other sites, the bookmarks or the other profile), the
// lists emptied when every site goes, cookies, form entries and downloads by their own keys, a
// profile the browser holds, and the places outside the rule's reach.
#include <windows.h>

#include <gtest/gtest.h>

#include "BrowserAtomKit.h"
#include "FileAtomFixture.h"
#include "support/BrowserProfileKit.h"
#include "support/ScopedUnixLink.h"

namespace {

using BrowserTest::AtomRun;
using BrowserTest::ExpectValid;
using BrowserTest::Of;
using BrowserTest::Rows;
using BrowserTest::RowsWith;
using SqliteTest::Scalar;

// What the browser reads to show its history list, its address bar's suggestions, its most
// visited and shortcut lists, the predictor, its search engines and its downloads page.
const struct {
    const wchar_t* database;
    const char* sql;
} kBrowserQueries[] = {
    {L"History",
     "SELECT u.url, u.title, v.visit_time FROM visits v JOIN urls u ON u.id = v.url WHERE "
     "u.hidden = 0 ORDER BY v.visit_time DESC"},
    {L"History", "SELECT url, title FROM urls WHERE hidden = 0 AND (typed_count > 0 OR visit_count > 0)"},
    {L"History", "SELECT t.term, u.url FROM keyword_search_terms t JOIN urls u ON u.id = t.url_id"},
    {L"History",
     "SELECT s.name, u.url FROM segments s JOIN segment_usage g ON g.segment_id = s.id JOIN urls u "
     "ON u.id = s.url_id"},
    {L"History", "SELECT top_level_url, frame_url FROM visited_links"},
    {L"History", "SELECT search_terms, search_normalized_url FROM content_annotations"},
    {L"History", "SELECT url_for_display, normalized_url FROM clusters_and_visits"},
    {L"History", "SELECT keyword FROM cluster_keywords"},
    {L"History", "SELECT title FROM journeys UNION ALL SELECT prompt FROM journey_continuation_queries"},
    {L"History",
     "SELECT d.target_path, d.tab_url, c.url FROM downloads d LEFT JOIN downloads_url_chains c ON "
     "c.id = d.id"},
    {L"Top Sites", "SELECT url, title FROM top_sites"},
    {L"Shortcuts", "SELECT text, url, contents, description FROM omni_box_shortcuts"},
    {L"Network Action Predictor", "SELECT user_text, url FROM network_action_predictor"},
    {L"Network Action Predictor",
     "SELECT key FROM resource_prefetch_predictor_origin UNION ALL SELECT key FROM "
     "resource_prefetch_predictor_host_redirect UNION ALL SELECT key FROM lcp_critical_path_predictor"},
    {L"Web Data", "SELECT keyword, url, originating_url FROM keywords"},
};
const wchar_t* const kDatabases[] = {L"History", L"Favicons", L"Top Sites", L"Shortcuts",
                                     L"Network Action Predictor", L"Web Data", L"Network\\Cookies"};

class ChromiumAtomTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BrowserKit::MakeChromiumUserData(m_userData, {L"Default", L"Profile 1"}));
    }
    std::wstring Db(const std::wstring& profile, const std::wstring& name) const {
        return m_userData + L"\\" + profile + L"\\" + name;
    }
    // Every row the browser would read that mentions text, in every database of the profile.
    std::vector<std::string> Shown(const std::wstring& profile, const std::string& text) const {
        std::vector<std::string> shown;
        for (const auto& query : kBrowserQueries) {
            for (const std::string& row : RowsWith(Db(profile, query.database), query.sql, text))
                shown.push_back(WyTest::ToUtf8(query.database) + ": " + row);
        }
        return shown;
    }
    void ExpectEveryDatabaseValid(const std::wstring& profile) const {
        for (const wchar_t* name : kDatabases) ExpectValid(Db(profile, name));
    }

    WyTest::TempDir m_home{L"chromium"};
    std::wstring m_userData = m_home / L"Chrome\\User Data";
    WyTest::RecordingHistory m_history;
};

TEST_F(ChromiumAtomTest, OffersEachKindPerSiteFieldDownloadOrProfile) {
    const struct {
        const char* data;
        std::map<std::wstring, std::wstring> expected;
    } kinds[] = {
        {"history",
         {{L"Default|https://www.example.org", L"2 pages, 3 visits"},
          {L"Default|https://news.example.com", L"3 pages, 3 visits"},
          {L"Default|https://online.mybank.com", L"1 page, 2 visits"},
          {L"Default|file:", L"1 page, 1 visit"},
          {L"Profile 1|https://shop.example.net", L"1 page, 1 visit"}}},
        {"cookies",
         {{L"Default|example.org", L"1 cookie"}, {L"Default|www.example.org", L"1 cookie"},
          {L"Default|news.example.com", L"1 cookie"}, {L"Default|mybank.com", L"1 cookie"},
          {L"Default|online.mybank.com", L"1 cookie"}}},
        {"formdata",
         {{L"Default|fullname", L"2 entries"}, {L"Default|email", L"1 entry"},
          {L"Default|city", L"1 entry"}, {L"Default|q", L"1 entry"}}},
        {"downloads",
         {{L"Default|C:\\Users\\Public\\Downloads\\report.pdf", L"from https://files.example.net"},
          {L"Default|C:\\Users\\Public\\Downloads\\statement.pdf", L"from https://online.mybank.com"}}},
        {"cache", {{L"Default|Cache, Code Cache, GPUCache", L"5 files"}}},
        {"sessions", {{L"Default|Sessions", L"2 files"}}},
        {"sitestorage", {{L"Default|Local Storage", L"2 files"}}},
    };
    for (const auto& kind : kinds) {
        AtomRun run;
        ASSERT_TRUE(run.Make("chromium", m_userData, kind.data)) << kind.data;
        EXPECT_EQ(run.Scan(), kind.expected) << kind.data;
        EXPECT_EQ(run.Count(TraceField::kInUse), 0u);
    }
    AtomRun cache;
    ASSERT_TRUE(cache.Make("chromium", m_userData, "cache"));
    cache.Scan();
    ASSERT_EQ(cache.m_atom->m_vecTrace.size(), 1u);
    EXPECT_EQ(cache.m_atom->m_vecTrace[0]->m_mapNumber[TraceField::kFileSize], 11316u);
    // An unknown kind is no atom.
    AtomRun unknown;
    EXPECT_FALSE(unknown.Make("chromium", m_userData, "passwords"));
}

TEST_F(ChromiumAtomTest, ASiteGoesEverywhereTheBrowserWouldShowItAgain) {
    AtomRun run;
    ASSERT_TRUE(run.Make("chromium", m_userData, "history"));
    run.Scan();
    run.Clean(Of(L"Default", {L"https://news.example.com"}));
    EXPECT_EQ(run.Fates()[L"Default|https://news.example.com"], L"removed");
    EXPECT_EQ(Shown(L"Default", "news.example.com"), std::vector<std::string>());
    EXPECT_EQ(Shown(L"Default", "secret medical"), std::vector<std::string>());
    // No text of it stays in History's free pages either.
    EXPECT_FALSE(BrowserTest::FileHolds(Db(L"Default", L"History"), "news.example.com"));
    ExpectEveryDatabaseValid(L"Default");

    // The other sites keep everything; their visits no longer point at the removed ones.
    EXPECT_EQ(Scalar(Db(L"Default", L"History"), "SELECT count(*) FROM urls"), 4);
    EXPECT_EQ(Scalar(Db(L"Default", L"History"), "SELECT count(*) FROM visits"), 6);
    EXPECT_EQ(Rows(Db(L"Default", L"History"),
                   "SELECT id, from_visit, opener_visit, visited_link_id FROM visits WHERE id = 7"),
              std::vector<std::string>{"7|0|0|0"});
    EXPECT_EQ(Rows(Db(L"Default", L"History"), "SELECT id FROM visited_links"),
              std::vector<std::string>{"3"});
    EXPECT_EQ(Rows(Db(L"Default", L"History"), "SELECT guid FROM downloads"),
              std::vector<std::string>{"9e1f0c44-0b8a-4a6e-9d1c-2f5b7c3d8e90"});
    // Nor does the browser's own copy of the download it started on the site bring it back.
    EXPECT_EQ(BrowserTest::DownloadCopies(m_userData + L"\\Default"),
              std::vector<std::string>{"21_download,9e1f0c44-0b8a-4a6e-9d1c-2f5b7c3d8e90"});
    EXPECT_FALSE(BrowserTest::FileHolds(Db(L"Default", L"shared_proto_db\\000003.log"), "report.pdf"));
    EXPECT_EQ(Rows(Db(L"Default", L"History"), "SELECT label FROM clusters"),
              std::vector<std::string>{"banking"});
    EXPECT_EQ(Scalar(Db(L"Default", L"Top Sites"), "SELECT count(*) FROM top_sites"), 3);
    EXPECT_EQ(Scalar(Db(L"Default", L"Web Data"), "SELECT count(*) FROM keywords"), 1);
    // A bookmarked page keeps its icon; the search page's mapping goes.
    EXPECT_EQ(RowsWith(Db(L"Default", L"Favicons"), "SELECT page_url FROM icon_mapping",
                       "news.example.com"),
              std::vector<std::string>{"https://news.example.com/today"});
    EXPECT_EQ(Scalar(Db(L"Default", L"Favicons"), "SELECT count(*) FROM favicons"), 3);
    // The other profile, and the clean history's row: the site as scheme and host only.
    EXPECT_EQ(Scalar(Db(L"Profile 1", L"History"), "SELECT count(*) FROM urls"), 1);
    ASSERT_EQ(m_history.m_vecRows.size(), 1u);
    EXPECT_EQ(m_history.m_vecRows[0].type, "Chromium");
    EXPECT_EQ(m_history.m_vecRows[0].path,
              m_userData + L"\\Default|history|https://news.example.com");
}

TEST_F(ChromiumAtomTest, EverySiteOfAProfileEmptiesItsListsAndKeepsBookmarksAndTheOtherProfile) {
    AtomRun run;
    ASSERT_TRUE(run.Make("chromium", m_userData, "history"));
    run.Scan();
    run.Clean(Of(L"Default"));
    for (const auto& query : kBrowserQueries) {
        if (std::wstring(query.database) == L"Web Data") continue;  // the shipped engines stay
        EXPECT_EQ(Rows(Db(L"Default", query.database), query.sql), std::vector<std::string>())
            << query.sql;
    }
    EXPECT_EQ(Rows(Db(L"Default", L"Web Data"), "SELECT keyword FROM keywords"),
              std::vector<std::string>{"duckduckgo.com"});
    EXPECT_EQ(Rows(Db(L"Default", L"Favicons"), "SELECT page_url FROM icon_mapping"),
              std::vector<std::string>{"https://news.example.com/today"});
    ExpectEveryDatabaseValid(L"Default");
    EXPECT_EQ(Scalar(Db(L"Profile 1", L"History"), "SELECT count(*) FROM visits"), 1);
    EXPECT_EQ(BrowserTest::DownloadCopies(m_userData + L"\\Default"), std::vector<std::string>());
    EXPECT_EQ(m_history.m_vecRows.size(), 4u);
}

TEST_F(ChromiumAtomTest, AKeptSiteStaysInHistoryAndCookies) {
    // The bank's traces are left unchosen, as the keep list leaves them.
    const auto notBank = [](const CTraceData& trace) {
        return BrowserTest::Field(trace, TraceField::kSite).find(L"mybank.com") == std::wstring::npos;
    };
    const std::vector<std::string> before = Shown(L"Default", "mybank.com");
    ASSERT_FALSE(before.empty());
    for (const char* data : {"history", "cookies"}) {
        AtomRun run;
        ASSERT_TRUE(run.Make("chromium", m_userData, data));
        run.Scan();
        run.Clean(notBank);
    }
    EXPECT_EQ(Shown(L"Default", "mybank.com"), before);
    EXPECT_EQ(Rows(Db(L"Default", L"History"), "SELECT url FROM urls"),
              std::vector<std::string>{"https://online.mybank.com/accounts"});
    EXPECT_EQ(Rows(Db(L"Default", L"Network\\Cookies"), "SELECT host_key FROM cookies ORDER BY host_key"),
              (std::vector<std::string>{".mybank.com", "online.mybank.com"}));
    EXPECT_EQ(Rows(Db(L"Default", L"Top Sites"), "SELECT url FROM top_sites ORDER BY url"),
              (std::vector<std::string>{"https://chrome.google.com/webstore?hl=en",
                                        "https://online.mybank.com/accounts"}));
    ExpectEveryDatabaseValid(L"Default");
}

TEST_F(ChromiumAtomTest, CookiesFormEntriesAndDownloadsGoByTheirOwnKeys) {
    const struct {
        const char* data;
        std::vector<std::wstring> chosen;
        const wchar_t* database;
        const char* sql;
        std::vector<std::string> left;
    } cases[] = {
        // www.example.org is not example.org: each site is its own cookie trace.
        {"cookies", {L"www.example.org", L"news.example.com"}, L"Network\\Cookies",
         "SELECT host_key FROM cookies ORDER BY host_key",
         {".example.org", ".mybank.com", "online.mybank.com"}},
        {"formdata", {L"fullname", L"q"}, L"Web Data", "SELECT name FROM autofill ORDER BY name",
         {"city", "email"}},
        {"downloads", {L"C:\\Users\\Public\\Downloads\\report.pdf"}, L"History",
         "SELECT d.guid, (SELECT count(*) FROM downloads_url_chains), (SELECT count(*) FROM "
         "downloads_slices) FROM downloads d",
         {"9e1f0c44-0b8a-4a6e-9d1c-2f5b7c3d8e90|1|0"}},
    };
    for (const auto& one : cases) {
        AtomRun run;
        ASSERT_TRUE(run.Make("chromium", m_userData, one.data));
        run.Scan();
        run.Clean(Of(L"Default", one.chosen));
        EXPECT_EQ(Rows(Db(L"Default", one.database), one.sql), one.left) << one.data;
        for (const std::wstring& entry : one.chosen)
            EXPECT_EQ(run.Fates()[L"Default|" + entry], L"removed") << one.data;
        ExpectValid(Db(L"Default", one.database));
    }
    // The browser's own copy of the removed download goes too; the visits and sites stay.
    EXPECT_EQ(BrowserTest::DownloadCopies(m_userData + L"\\Default"),
              std::vector<std::string>{"21_download,9e1f0c44-0b8a-4a6e-9d1c-2f5b7c3d8e90"});
    EXPECT_EQ(Scalar(Db(L"Default", L"History"), "SELECT count(*) FROM urls"), 7);
}

TEST_F(ChromiumAtomTest, ABrowserThatHoldsTheProfileLeavesItInUse) {
    // While it runs the browser holds the folder's lock file; or it holds a database.
    AtomRun running;
    ASSERT_TRUE(running.Make("chromium", m_userData, "cache"));
    {
        // As the browser makes it: for writing, sharing reading, gone when it closes.
        UniqueFile lock(CreateFileW((m_userData + L"\\lockfile").c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        ASSERT_TRUE(lock);
        EXPECT_TRUE(running.Scan().empty());
        EXPECT_EQ(running.Count(TraceField::kInUse), 2u);  // both profiles
    }
    AtomRun history;
    ASSERT_TRUE(history.Make("chromium", m_userData, "history"));
    {
        SqliteTest::LockHolder browser(Db(L"Default", L"History"),
                                       "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
        ASSERT_TRUE(browser.WaitHeld());
        EXPECT_EQ(history.Scan(),
                  (std::map<std::wstring, std::wstring>{
                      {L"Profile 1|https://shop.example.net", L"1 page, 1 visit"}}));
        EXPECT_EQ(history.Count(TraceField::kInUse), 1u);
    }
    // Scanned while free, held when the clean comes: nothing changes, nothing is recorded.
    history.Scan();
    {
        SqliteTest::LockHolder browser(Db(L"Default", L"Favicons"),
                                       "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
        ASSERT_TRUE(browser.WaitHeld());
        history.Clean(Of(L"Default"));
    }
    EXPECT_EQ(history.Fates()[L"Default|https://news.example.com"], L"left: in use");
    EXPECT_EQ(Scalar(Db(L"Default", L"History"), "SELECT count(*) FROM urls"), 7);
    EXPECT_TRUE(m_history.m_vecRows.empty());
}

// A database that refuses the change (here a trigger, as a damaged one might) is left as it was,
// with every other database of the clean, and goes on the skip list: the next scans pass it
// over and say so.
TEST_F(ChromiumAtomTest, ADatabaseThatRefusesTheCleanIsLeftAndPassedOverFromThenOn) {
    WyTest::PrivateSkipList skipList;
    ASSERT_TRUE(skipList.usable());
    ASSERT_EQ(SqliteTest::Exec(Db(L"Default", L"History"),
                               "CREATE TRIGGER refuse BEFORE DELETE ON urls BEGIN "
                               "SELECT RAISE(ABORT, 'refused'); END;"),
              SQLITE_OK);
    const std::vector<std::string> before = Shown(L"Default", "news.example.com");
    AtomRun run;
    ASSERT_TRUE(run.Make("chromium", m_userData, "history"));
    run.Scan();
    run.Clean(Of(L"Default", {L"https://news.example.com"}));
    EXPECT_EQ(run.Fates()[L"Default|https://news.example.com"], L"left: could not be changed");
    EXPECT_EQ(Shown(L"Default", "news.example.com"), before);
    EXPECT_EQ(Scalar(Db(L"Default", L"Top Sites"), "SELECT count(*) FROM top_sites"), 4);
    EXPECT_TRUE(m_history.m_vecRows.empty());
    EXPECT_EQ(run.Scan(), (std::map<std::wstring, std::wstring>{
                              {L"Profile 1|https://shop.example.net", L"1 page, 1 visit"}}));
    EXPECT_EQ(run.Count(TraceField::kPassedOver), 1u);
}

TEST_F(ChromiumAtomTest, NothingOutsideTheRulesFolderOrWhereTheScanSawIt) {
    WyTest::TempDir elsewhere(L"chromiumvictim");
    ASSERT_TRUE(BrowserKit::MakeChromiumUserData(elsewhere.path(), {L"Victim"}));
    const std::wstring victim = elsewhere / L"Victim";
    // Local State naming folders outside, and a profile folder that is a link to one.
    std::string absolute;
    for (char c : WyTest::ToUtf8(victim)) absolute += c == '\\' ? std::string("\\\\") : std::string(1, c);
    const std::string state =
        BrowserKit::LocalStateText({"Default", "..\\\\chromiumvictim", absolute, "Linked"});
    ASSERT_TRUE(WyTest::WriteFileBytes(m_userData + L"\\Local State", state));
    WyTest::ScopedUnixLink linked(m_userData + L"\\Linked", victim);
    ASSERT_TRUE(linked.made());
    AtomRun history;
    ASSERT_TRUE(history.Make("chromium", m_userData, "history"));
    for (const auto& trace : history.Scan())
        EXPECT_EQ(trace.first.compare(0, 8, L"Default|"), 0) << WyTest::ToUtf8(trace.first);

    // Swapped at the prompt: the cache folder and the History file now lead to the victim's.
    AtomRun cache;
    ASSERT_TRUE(cache.Make("chromium", m_userData, "cache"));
    cache.Scan();
    history.Scan();
    ASSERT_TRUE(WyTest::RemoveTree(Db(L"Default", L"Cache")));
    WyTest::ScopedUnixLink swappedCache(Db(L"Default", L"Cache"), victim + L"\\Cache");
    ASSERT_TRUE(DeleteFileW(Db(L"Default", L"History").c_str()));
    WyTest::ScopedUnixLink swappedHistory(Db(L"Default", L"History"), victim + L"\\History");
    ASSERT_TRUE(swappedCache.made() && swappedHistory.made());
    cache.Clean(Of(L"Default"));
    history.Clean(Of(L"Default"));
    EXPECT_EQ(history.Fates()[L"Default|https://news.example.com"],
              L"left: changed place since the scan");
    EXPECT_TRUE(WyTest::FileExists(victim + L"\\Cache\\Cache_Data\\index"));
    EXPECT_EQ(Scalar(victim + L"\\History", "SELECT count(*) FROM urls"), 7);
    // What was below the scanned places themselves went.
    EXPECT_FALSE(WyTest::FileExists(Db(L"Default", L"GPUCache\\data_0")));
}

}  // namespace
