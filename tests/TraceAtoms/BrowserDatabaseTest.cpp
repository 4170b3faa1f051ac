// BrowserDatabaseTest.cpp: a browser's database opened as the profile atoms open it: read
// without making a file beside it (rollback journal, WAL with and without its log), in use
// while another connection holds it as a running browser does, never through a link, and
// changed only where the scan saw it, with removed rows overwritten.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserAtomKit.h"
#include "FinalPath.h"
#include "TraceAtoms/BrowserDatabase.h"
#include "support/BrowserProfileKit.h"
#include "support/ScopedUnixLink.h"
#include "support/SqliteTestKit.h"
#include "support/TestSupport.h"

namespace {

using Result = CBrowserDatabase::Result;
using SqliteTest::Scalar;

// The names in a folder, to tell that an open made no file.
std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (data.cFileName[0] != L'.') names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

class BrowserDatabaseTest : public ::testing::Test {
protected:
    WyTest::TempDir m_dir{L"browserdb"};
};

TEST_F(BrowserDatabaseTest, ReadsEveryJournalKindWithoutMakingAFile) {
    const std::wstring places = m_dir / L"places.sqlite";
    const std::wstring history = m_dir / L"History";
    ASSERT_TRUE(BrowserKit::MakeDatabase(places, L"firefox-places", L"rows-firefox-places"));
    ASSERT_TRUE(BrowserKit::MakeDatabase(history, L"chromium-History", L"rows-chromium-History"));
    // Without its log, with the empty log a browser leaves when it quits, with the journal a
    // browser keeps.
    const struct {
        const wchar_t* side;
        const wchar_t* database;
    } cases[] = {{nullptr, L"places.sqlite"},
                 {L"places.sqlite-wal", L"places.sqlite"},
                 {nullptr, L"History"},
                 {L"History-journal", L"History"}};
    for (const auto& one : cases) {
        if (one.side) {
            ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / one.side, ""));
        }
        const std::vector<std::wstring> before = Names(m_dir.path());
        const std::wstring file = m_dir / one.database;
        {
            CBrowserDatabase db;
            ASSERT_EQ(db.OpenToRead(file, BrowserTest::FinalPathOf(file)), Result::kOk) << one.database;
            EXPECT_TRUE(db.HasColumns(one.database == std::wstring(L"History") ? "urls" : "moz_places",
                                      {"id", "url"}));
            CBrowserStatement rows(db, one.database == std::wstring(L"History")
                                           ? "SELECT count(*) FROM urls"
                                           : "SELECT count(*) FROM moz_places");
            ASSERT_TRUE(rows.Step());
            EXPECT_GT(rows.Int(0), 0);
        }
        EXPECT_EQ(Names(m_dir.path()), before) << one.database << (one.side ? one.side : L"");
    }
}

TEST_F(BrowserDatabaseTest, HeldByAnotherConnectionIsInUse) {
    const std::wstring places = m_dir / L"places.sqlite";
    const std::wstring history = m_dir / L"History";
    ASSERT_TRUE(BrowserKit::MakeDatabase(places, L"firefox-places", L"rows-firefox-places"));
    ASSERT_TRUE(BrowserKit::MakeDatabase(history, L"chromium-History", L"rows-chromium-History"));
    // As the running browsers hold them: exclusive locking, one in WAL mode.
    for (const std::wstring& file : {places, history}) {
        SqliteTest::LockHolder browser(file, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
        ASSERT_TRUE(browser.WaitHeld());
        CBrowserDatabase reader;
        EXPECT_EQ(reader.OpenToRead(file, BrowserTest::FinalPathOf(file)), Result::kInUse) << file;
        CBrowserDatabase writer;
        ASSERT_EQ(writer.OpenToChange(file, BrowserTest::FinalPathOf(file), nullptr, nullptr), Result::kOk);
        EXPECT_EQ(writer.Begin(), Result::kInUse) << file;
    }
}

TEST_F(BrowserDatabaseTest, NeverThroughALinkNorElsewhereThanTheScanSawIt) {
    WyTest::TempDir victims(L"browserdbvictim");
    const std::wstring victim = victims / L"History";
    ASSERT_TRUE(BrowserKit::MakeDatabase(victim, L"chromium-History", L"rows-chromium-History"));
    const std::wstring linked = m_dir / L"History";
    WyTest::ScopedUnixLink link(linked, victim);
    ASSERT_TRUE(link.made());
    CBrowserDatabase read;
    EXPECT_EQ(read.OpenToRead(linked, WyFinalPath::ExpectedOf(linked)), Result::kElsewhere);
    CBrowserDatabase change;
    EXPECT_EQ(change.OpenToChange(linked, WyFinalPath::ExpectedOf(linked), nullptr, nullptr),
              Result::kElsewhere);

    // A file of its own, but not the one the scan saw; and one whose journal name is a link.
    const std::wstring own = m_dir / L"Web Data";
    ASSERT_TRUE(BrowserKit::MakeDatabase(own, L"chromium-Web_Data", L"rows-chromium-Web_Data"));
    CBrowserDatabase moved;
    EXPECT_EQ(moved.OpenToChange(own, BrowserTest::FinalPathOf(victim), nullptr, nullptr), Result::kElsewhere);
    {
        WyTest::ScopedUnixLink journal(own + L"-journal", victims / L"journal-target");
        ASSERT_TRUE(WyTest::WriteFileBytes(victims / L"journal-target", "victim"));
        CBrowserDatabase withLink;
        EXPECT_EQ(withLink.OpenToChange(own, BrowserTest::FinalPathOf(own), nullptr, nullptr), Result::kElsewhere);
    }
    EXPECT_EQ(Scalar(victim, "SELECT count(*) FROM urls"), 7);
    std::string target;
    ASSERT_TRUE(WyTest::ReadFileBytes(victims / L"journal-target", &target));
    EXPECT_EQ(target, "victim");
    CBrowserDatabase missing;
    EXPECT_EQ(missing.OpenToRead(m_dir / L"Nothing", m_dir / L"Nothing"), Result::kMissing);
    EXPECT_FALSE(WyTest::FileExists(m_dir / L"Nothing"));
}

TEST_F(BrowserDatabaseTest, RemovedRowsAreOverwritten) {
    const std::wstring cookies = m_dir / L"cookies.sqlite";
    ASSERT_TRUE(BrowserKit::MakeDatabase(cookies, L"firefox-cookies", L"rows-firefox-cookies"));
    {
        CBrowserDatabase db;
        ASSERT_EQ(db.OpenToChange(cookies, BrowserTest::FinalPathOf(cookies), nullptr, nullptr), Result::kOk);
        ASSERT_EQ(db.Begin(), Result::kOk);
        ASSERT_TRUE(db.Exec("DELETE FROM moz_cookies WHERE value='t0k3n'"));
        ASSERT_EQ(db.Commit(), Result::kOk);
    }
    std::string bytes;
    ASSERT_TRUE(WyTest::ReadFileBytes(cookies, &bytes));
    EXPECT_EQ(bytes.find("t0k3n"), std::string::npos);
    EXPECT_NE(bytes.find("c5rf"), std::string::npos);
    EXPECT_FALSE(WyTest::FileExists(cookies + L"-shm"));  // made by no one but the browser
    EXPECT_EQ(SqliteTest::Text(cookies, "PRAGMA integrity_check"), "ok");
}

}  // namespace
