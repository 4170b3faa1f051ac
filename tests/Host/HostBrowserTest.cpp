// HostBrowserTest.cpp: browser profiles through wytrace.exe. A site on the keep list stays in
// every browser's history and cookies while the rest goes; a database a browser holds is "in
// use", the clean exits 4 and nothing changes. Site patterns match a host and the hosts below
// it, never one that only looks alike.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "KeepList.h"
#include "SitePattern.h"
#include "TraceResults.h"
#include "support/BrowserProfileKit.h"
#include "support/SqliteTestKit.h"
#include "support/TestSupport.h"

namespace {

using SqliteTest::Scalar;
using WyHostTest::Contains;

// A Chromium User Data folder and a Firefox folder, with a rules file of one item per browser
// and kind.
struct BrowserFixture {
    BrowserFixture() : dir(L"hostbrowser") {
        ok = BrowserKit::MakeChromiumUserData(chromium, {L"Default", L"Profile 1"}) &&
             BrowserKit::MakeFirefoxRoot(firefox, firefoxLocal, {L"Profiles/k3j9x2ab.default-release"});
        std::string items;
        for (const char* data : {"history", "cookies"}) {
            items += Item(std::string("chrome") + data, "chromium", chromium, data, L"");
            items += Item(std::string("firefox") + data, "firefox", firefox, data, firefoxLocal);
        }
        const std::string rules =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<trace><filters><filter name=\"noini\" "
            "column=\"filename\" relation=\"is\" value=\"desktop.ini\" action=\"exclude\"/>"
            "</filters><tree>"
            "<node name=\"browsers\" type=\"group\"><title>Browsers</title><iconurl>i</iconurl>" +
            items + "</node></tree></trace>\n";
        ok = ok && WyTest::WriteFileBytes(dir / L"rules.xml", rules);
    }
    static std::string Item(const std::string& name, const char* type, const std::wstring& path,
                            const char* data, const std::wstring& local) {
        std::string atom = std::string("<atom type=\"") + type + "\" path=\"" +
                           WyTest::ToUtf8(path) + "\" data=\"" + data + "\"";
        if (!local.empty()) atom += " localpath=\"" + WyTest::ToUtf8(local) + "\"";
        return "<node name=\"" + name + "\" type=\"item\" recommend=\"true\"><title>" + name +
               " title</title><iconurl>i</iconurl>" + atom + "/></node>";
    }
    WyTest::ProcessResult Run(const std::wstring& args) const {
        return WyTest::RunProcess(L"\"" + WyHostTest::HostExe() + L"\" " + args + L" --rules \"" +
                                  (dir / L"rules.xml") + L"\"");
    }
    std::wstring ChromiumDb(const wchar_t* name) const { return chromium + L"\\Default\\" + name; }
    std::wstring FirefoxDb(const wchar_t* name) const {
        return firefox + L"\\Profiles\\k3j9x2ab.default-release\\" + name;
    }

    WyTest::TempDir dir;
    std::wstring chromium = dir / L"Google\\Chrome\\User Data";
    std::wstring firefox = dir / L"Mozilla\\Firefox";
    std::wstring firefoxLocal = dir / L"Local\\Mozilla\\Firefox";
    bool ok = false;
};

// Moves the prefix's keep list aside for the test and puts it back after.
class KeepListAside {
public:
    KeepListAside() : m_strSaved(WyKeepList::Path() + L".browser-aside") {
        m_bMoved = MoveFileExW(WyKeepList::Path().c_str(), m_strSaved.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    ~KeepListAside() {
        DeleteFileW(WyKeepList::Path().c_str());
        if (m_bMoved) MoveFileExW(m_strSaved.c_str(), WyKeepList::Path().c_str(), MOVEFILE_REPLACE_EXISTING);
    }

private:
    std::wstring m_strSaved;
    BOOL m_bMoved = FALSE;
};

TEST(SitePattern, AHostAndTheHostsBelowItOnly) {
    const struct {
        const wchar_t* pattern;
        const wchar_t* site;
        bool matches;
    } cases[] = {
        {L"site:*.mybank.com", L"mybank.com", true},
        {L"site:*.mybank.com", L"online.mybank.com", true},
        {L"site:*.mybank.com", L"a.b.mybank.com", true},
        {L"SITE:*.MyBank.com", L"online.mybank.com", true},
        {L"site:*.mybank.com", L"evilmybank.com", false},
        {L"site:*.mybank.com", L"mybank.com.evil.example", false},
        {L"site:www.example.org", L"example.org", false},
        {L"site:mybank.com", L"online.mybank.com", false},
        {L"site:*.mybank.com", L"", false},
    };
    for (const auto& one : cases) {
        CSitePattern pattern;
        std::wstring error;
        ASSERT_TRUE(CSitePattern::IsSiteRule(one.pattern));
        ASSERT_TRUE(CSitePattern::Parse(one.pattern, &pattern, &error)) << WyTest::ToUtf8(error);
        EXPECT_EQ(pattern.Matches(std::wstring(one.site)), one.matches)
            << WyTest::ToUtf8(one.pattern) << " " << WyTest::ToUtf8(one.site);
    }
    for (const wchar_t* bad : {L"site:", L"site:a/b", L"site:https://mybank.com"}) {
        CKeepPattern rule;
        std::wstring error;
        EXPECT_FALSE(CKeepPattern::Parse(bad, false, &rule, &error)) << WyTest::ToUtf8(bad);
        EXPECT_TRUE(Contains(WyTest::ToUtf8(error), "site:HOST"));
    }
}

// A browser's cache is one trace of many files: the summary counts its files, and the site
// traces beside it as other traces.
TEST(CleanSummary, ATraceOfManyFilesIsNoOtherTrace) {
    TraceNode node;
    node.m_strName = L"chromecache";
    ItemResult item{&node, L"", TraceStatMap(), {}, {}};
    const unsigned long long counts[][2] = {{120, 3 << 20}, {0, 0}, {0, 0}};
    for (const auto& count : counts) {
        TraceEntry entry;
        entry.trace = CTraceDataPtr(new CTraceData);
        if (count[0]) {
            entry.trace->m_mapNumber[L"filecount"] = count[0];
            entry.trace->m_mapNumber[L"filesize"] = count[1];
        } else {
            entry.trace->m_mapNumber[L"tracecount"] = 1;
        }
        entry.fate = TraceFate::kRemoved;
        item.traces.push_back(entry);
    }
    EXPECT_EQ(WyTest::ToUtf8(WyTraceResults::CleanSummary({item})),
              "Freed 3.0 MB: 120 files and 2 other traces removed.");
}

TEST(HostKeepSite, ASiteOnTheKeepListStaysInEveryBrowsersHistoryAndCookies) {
    KeepListAside aside;
    BrowserFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const WyTest::ProcessResult add =
        WyTest::RunProcess(L"\"" + WyHostTest::HostExe() + L"\" keep add site:*.mybank.com");
    ASSERT_EQ(add.exitCode, 0u) << add.output;

    const WyTest::ProcessResult scan = fixture.Run(L"scan --all --details");
    ASSERT_EQ(scan.exitCode, 0u) << scan.output;
    EXPECT_TRUE(Contains(scan.output, "| history | https://online.mybank.com  (1 page, 2 visits)  [kept]"))
        << scan.output;
    EXPECT_TRUE(Contains(scan.output, "| cookies | mybank.com  (1 cookie)  [kept]")) << scan.output;

    const WyTest::ProcessResult clean = fixture.Run(L"clean --all --yes");
    ASSERT_EQ(clean.exitCode, 0u) << clean.output;
    const struct {
        std::wstring database;
        const char* sql;
        long long rows;
    } checks[] = {
        {fixture.ChromiumDb(L"History"), "SELECT count(*) FROM urls", 1},
        {fixture.ChromiumDb(L"History"), "SELECT count(*) FROM urls WHERE url LIKE '%mybank%'", 1},
        {fixture.ChromiumDb(L"Network\\Cookies"), "SELECT count(*) FROM cookies", 2},
        {fixture.ChromiumDb(L"Network\\Cookies"), "SELECT count(*) FROM cookies WHERE host_key LIKE '%mybank.com'", 2},
        {fixture.chromium + L"\\Profile 1\\History", "SELECT count(*) FROM urls", 0},
        {fixture.FirefoxDb(L"places.sqlite"), "SELECT count(*) FROM moz_historyvisits", 2},
        {fixture.FirefoxDb(L"places.sqlite"),
         "SELECT count(*) FROM moz_historyvisits v JOIN moz_places h ON h.id = v.place_id WHERE "
         "h.url LIKE '%mybank%'", 2},
        {fixture.FirefoxDb(L"cookies.sqlite"), "SELECT count(*) FROM moz_cookies", 2},
    };
    for (const auto& check : checks)
        EXPECT_EQ(Scalar(check.database, check.sql), check.rows) << check.sql;
    EXPECT_TRUE(Contains(clean.output, "kept")) << clean.output;
}

TEST(HostBrowser, ADatabaseABrowserHoldsIsInUseAndTheCleanExitsFourWithNothingChanged) {
    BrowserFixture fixture;
    ASSERT_TRUE(fixture.ok);
    std::string before;
    ASSERT_TRUE(WyTest::ReadFileBytes(fixture.ChromiumDb(L"History"), &before));
    WyTest::ProcessResult scan, clean;
    {
        SqliteTest::LockHolder browser(fixture.ChromiumDb(L"History"),
                                       "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
        ASSERT_TRUE(browser.WaitHeld());
        scan = fixture.Run(L"scan chromehistory --json");
        clean = fixture.Run(L"clean chromehistory --yes");
    }
    EXPECT_EQ(scan.exitCode, 0u) << scan.output;
    EXPECT_TRUE(Contains(scan.output, "\"inuse\":1")) << scan.output;
    EXPECT_TRUE(Contains(scan.output, "\"notes\":[\"in use by another program (close it to clean)\"]"))
        << scan.output;
    EXPECT_EQ(clean.exitCode, 4u) << clean.output;
    // The item's row says it: "chromehistory title  0  0 B  0  1  in use by another program ..."
    const size_t row = clean.output.find("chromehistory title ");
    ASSERT_NE(row, std::string::npos) << clean.output;
    const std::string line = clean.output.substr(row, clean.output.find('\n', row) - row);
    EXPECT_TRUE(Contains(line, "in use by another program (close it to clean)")) << clean.output;
    std::string after;
    ASSERT_TRUE(WyTest::ReadFileBytes(fixture.ChromiumDb(L"History"), &after));
    EXPECT_TRUE(after == before);
    // The other profile, which the browser did not hold, was offered and cleaned.
    EXPECT_EQ(Scalar(fixture.chromium + L"\\Profile 1\\History", "SELECT count(*) FROM urls"), 0);
}

}  // namespace
