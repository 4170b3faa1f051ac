// WyTraceSqlite3LogTest.cpp: the clean-history database on files of the tests' own: the table as
// the suite's programs expect it, the purge, the transaction of a clean, failed opens and a
// reader at the commit.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Common/CleanHistorySink.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "Common/WyTraceSqlite3Log.h"
#include "support/SqliteTestKit.h"
#include "support/TestSupport.h"

namespace {

using SqliteTest::Scalar;
using SqliteTest::Text;

struct HistoryFile {
    HistoryFile() : dir(L"hist"), file(dir / L"Halvorn\\Sweepkit\\Tracecleanlist.dat") {}
    long long Rows(const std::string& where = "1") const {
        return Scalar(file, "SELECT count(*) FROM CleanHistory WHERE " + where);
    }
    // A committed history holding rows dated the given days back.
    void SeedDaysBack(std::initializer_list<int> days) {
        CWyTraceSqlite3Log log(file);
        ASSERT_TRUE(log.AddCleanRecord("File", L"seed", 0));
        log.CommitAndClose();
        for (int back : days) {
            ASSERT_EQ(SqliteTest::Exec(file,
                                       "INSERT INTO CleanHistory (Type,Path,FileSize,Version,Time) "
                                       "VALUES ('Reg','old " + std::to_string(back) +
                                       "',0,1,date('now','-" + std::to_string(back) + " day'))"),
                      SQLITE_OK);
        }
    }
    WyTest::TempDir dir;
    std::wstring file;
};

const char kExpectedTable[] =
    "CREATE TABLE CleanHistory(\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "IdofIndex   INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "Type\t    TEXT,\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "Path\t\tTEXT,\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "FileSize\tINTERGER,\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "Version\t\tINTERGER,\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "Time\t\tNUMERIC\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t)";

// A first clean on a new machine: the product folder is made, the table is the one the suite's
// programs read, and each row carries its kind, path, size, the build number and today's date.
TEST(CleanHistoryDb, FirstCleanMakesFolderTableAndRows) {
    HistoryFile history;
    ASSERT_FALSE(WyTest::FileExists(history.dir / L"Halvorn"));
    auto version = WyCommonLib::WyGetSweepkitBuildVersionFn();
    ASSERT_TRUE(version);
    {
        CWyTraceSqlite3Log log(history.file);
        EXPECT_TRUE(log.AddCleanRecord("File", L"C:\\x\\caf\x00e9.tmp", 5000000000LL));
        EXPECT_TRUE(log.AddCleanRecord("Sqlite", L"C:\\h.db|urls", 0));
        log.CommitAndClose();
    }
    EXPECT_EQ(Text(history.file, "SELECT sql FROM sqlite_master WHERE name='CleanHistory'"),
              kExpectedTable);
    EXPECT_EQ(history.Rows(), 2);
    EXPECT_EQ(Text(history.file, "SELECT Type||'|'||Path||'|'||FileSize||'|'||Time FROM "
                                 "CleanHistory ORDER BY IdofIndex LIMIT 1"),
              "File|C:\\x\\caf\xc3\xa9.tmp|5000000000|" + Text(history.file, "SELECT date('now')"));
    EXPECT_EQ(history.Rows("Version=" + std::to_string(version())), 2);
}

TEST(CleanHistoryDb, MissingBuildNumberExportStoresZero) {
    HistoryFile history;
    WyCommonLib::ScopedExportOverride noVersion("WyGetSweepkitBuildVersion", nullptr);
    CWyTraceSqlite3Log log(history.file);
    EXPECT_TRUE(log.AddCleanRecord("Reg", L"HKCU\\x", 0));
    log.CommitAndClose();
    EXPECT_EQ(history.Rows("Version=0"), 1);
}

// Rows four days old stay; five and more days old go, once per clean.
TEST(CleanHistoryDb, PurgeKeepsFourDaysOld) {
    HistoryFile history;
    history.SeedDaysBack({4, 5, 9});
    CWyTraceSqlite3Log log(history.file);
    EXPECT_TRUE(log.AddCleanRecord("File", L"new", 0));
    log.CommitAndClose();
    EXPECT_EQ(history.Rows("Path='old 4'"), 1);
    EXPECT_EQ(history.Rows("Path LIKE 'old %'"), 1);
    EXPECT_EQ(history.Rows("Path='new'"), 1);
}

// A clean that never reaches its end leaves the file as it was: rows and purge roll back.
TEST(CleanHistoryDb, UnendedCleanRolledBackAtClose) {
    HistoryFile history;
    history.SeedDaysBack({6});
    CWyTraceSqlite3Log log(history.file);
    EXPECT_TRUE(log.AddCleanRecord("File", L"lost", 0));
    EXPECT_TRUE(log.Close());
    EXPECT_EQ(history.Rows("Path='lost'"), 0);
    EXPECT_EQ(history.Rows("Path='old 6'"), 1);
    // Closed is closed: the next row opens again and is committed by its clean.
    EXPECT_TRUE(log.AddCleanRecord("File", L"next", 0));
    log.CommitAndClose();
    EXPECT_EQ(history.Rows("Path='next'"), 1);
}

// A failed open is not retried until Close, and an open that left no handle does not switch the
// history off for good.
TEST(CleanHistoryDb, NoReopenAfterFailedOpen) {
    WyTest::TempDir dir(L"histfail");
    const std::wstring blocker = dir / L"blocker";
    ASSERT_TRUE(WyTest::WriteFileBytes(blocker, "a file where the folder should be"));
    const std::wstring file = blocker + L"\\Tracecleanlist.dat";
    CWyTraceSqlite3Log log(file);
    EXPECT_FALSE(log.AddCleanRecord("File", L"a", 0));
    ASSERT_TRUE(DeleteFileW(blocker.c_str()));
    ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
    EXPECT_FALSE(log.AddCleanRecord("File", L"b", 0));
    EXPECT_FALSE(WyTest::FileExists(file));
    log.CommitAndClose();
    EXPECT_TRUE(log.AddCleanRecord("File", L"c", 0));
    log.CommitAndClose();
    EXPECT_EQ(Scalar(file, "SELECT count(*) FROM CleanHistory"), 1);
}

// An over-long name fails the open: no temporary database, no file under a cut name.
TEST(CleanHistoryDb, OverLongPathFailsOpen) {
    WyTest::TempDir dir(L"histlong");
    const std::wstring file = dir / (std::wstring(300 - dir.path().size(), L'n') + L".dat");
    CWyTraceSqlite3Log log(file);
    EXPECT_FALSE(log.AddCleanRecord("File", L"a", 0));
    log.CommitAndClose();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir / L"*").c_str(), &data);
    int entries = 0;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L"..")) ++entries;
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    EXPECT_EQ(entries, 0);
}

// A purge that fails is logged and skipped; the clean's first row is kept like the rest.
TEST(CleanHistoryDb, FailedPurgeKeepsFirstRow) {
    HistoryFile history;
    history.SeedDaysBack({7});
    ASSERT_EQ(SqliteTest::Exec(history.file,
                               "CREATE TRIGGER nodelete BEFORE DELETE ON CleanHistory "
                               "BEGIN SELECT RAISE(ABORT, 'kept'); END"),
              SQLITE_OK);
    CWyTraceSqlite3Log log(history.file);
    EXPECT_TRUE(log.AddCleanRecord("File", L"first", 0));
    EXPECT_TRUE(log.AddCleanRecord("File", L"second", 0));
    log.CommitAndClose();
    EXPECT_EQ(history.Rows("Path IN ('first','second')"), 2);
}

// A reader holding the file at the commit (a viewer, "wytrace history") is waited for.
TEST(CleanHistoryDb, ReaderAtTheCommitIsWaitedFor) {
    HistoryFile history;
    history.SeedDaysBack({});
    CWyTraceSqlite3Log log(history.file);
    ASSERT_TRUE(log.AddCleanRecord("File", L"committed", 0));
    SqliteTest::LockHolder reader(history.file, "BEGIN; SELECT count(*) FROM CleanHistory;");
    ASSERT_TRUE(reader.WaitHeld());
    std::thread letGo([&] {
        Sleep(700);
        reader.Release();
    });
    log.CommitAndClose();
    letGo.join();
    EXPECT_EQ(history.Rows("Path='committed'"), 1);
}

// Without a sink of its own the engine records into the machine's history file.
TEST(CleanHistoryDb, DefaultSinkIsTheMachineFile) {
    const std::wstring path = L"C:\\" + WyTest::UniqueName(L"default-sink") + L".tmp";
    ASSERT_TRUE(CleanHistory::Sink().AddCleanRecord("File", path, 7));
    CleanHistory::Sink().CommitAndClose();
    const std::wstring machine = CWyTraceSqlite3Log::MachineDatabasePath();
    EXPECT_EQ(Scalar(machine, "SELECT FileSize FROM CleanHistory WHERE Path='" +
                                  WyTest::ToUtf8(path) + "'"),
              7);
}

}  // namespace
