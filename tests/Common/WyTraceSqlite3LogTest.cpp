// WyTraceSqlite3LogTest.cpp: the clean-history database on files of the tests' own: the table as
// the suite's programs expect it, the purge (through an index on Time, leaving no text of the
// purged rows in the file), batches that a clean ended by a crash keeps but for the last, failed
// opens and a reader at the commit.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Common/CleanHistorySink.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "Common/WyTraceSqlite3Log.h"
#include "support/KillableChild.h"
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

// A clean that never reaches its end loses the rows of its last batch: here its only rows, and
// with them its purge.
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

// A clean ended by a crash (its process killed) keeps every batch it committed: it loses at most
// the rows of its last one, and its purge went with the first.
TEST(CleanHistoryDb, AKilledCleanKeepsAllButItsLastBatch) {
    HistoryFile history;
    history.SeedDaysBack({8});
    const long rows = 2 * CWyTraceSqlite3Log::kBatchRows + 500;
    const std::wstring marker = history.dir / L"added";
    std::wstring exe = std::wstring(WY_TESTLIB_DIR) + L"\\docchild\\WyDocChild.exe";
    wchar_t full[MAX_PATH] = {};
    if (GetFullPathNameW(exe.c_str(), MAX_PATH, full, nullptr)) exe = full;
    WyTest::CKillableChild child;
    ASSERT_TRUE(child.Start(L"\"" + exe + L"\" history \"" + history.file + L"\" " +
                            std::to_wstring(rows) + L" \"" + marker + L"\""));
    ASSERT_TRUE(child.WaitForMarker(marker)) << "exit code " << child.ExitCode();
    child.Kill();
    const long long kept = history.Rows("Path LIKE 'C:\\child\\%'");
    EXPECT_GE(kept, rows - static_cast<long>(CWyTraceSqlite3Log::kBatchRows));
    EXPECT_LE(kept, rows);
    EXPECT_EQ(history.Rows("Path='old 8'"), 0);
    EXPECT_EQ(Text(history.file, "PRAGMA integrity_check"), "ok");
}

// Purged rows leave no text in the file, whether this build wrote them or one before it (whose
// file has no index on Time yet); the purge reads that index, not the whole table, and an index
// a reader of the file made already is not made twice.
TEST(CleanHistoryDb, ThePurgeLeavesNoTextAndGoesByTheIndex) {
    // The file holds its texts in UTF-16, as the open that made it gave it.
    const std::wstring secret = L"p123-oncology";
    const std::string secretBytes(reinterpret_cast<const char*>(secret.data()), secret.size() * 2);
    auto oldRow = [](int i) {
        return "INSERT INTO CleanHistory (Type,Path,FileSize,Version,Time) VALUES ('IEUrl',"
               "'https://clinic.example.org/?patient=p123-oncology-" + std::to_string(i) +
               "',0,1,date('now','-6 day'));";
    };
    auto keptRow = [](int i) {
        return "INSERT INTO CleanHistory (Type,Path,FileSize,Version,Time) VALUES ('File',"
               "'C:\\kept\\" + std::to_string(i) + "',0,1,date('now'));";
    };
    HistoryFile ours;
    {
        CWyTraceSqlite3Log log(ours.file);
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(log.AddCleanRecord("IEUrl", L"https://clinic.example.org/?patient=p123-"
                                                    L"oncology-" + std::to_wstring(i), 0));
            ASSERT_TRUE(log.AddCleanRecord("File", L"C:\\kept\\" + std::to_wstring(i), 0));
        }
        log.CommitAndClose();
    }
    ASSERT_EQ(SqliteTest::Exec(ours.file, "UPDATE CleanHistory SET Time=date('now','-6 day') "
                                          "WHERE Type='IEUrl'"),
              SQLITE_OK);
    HistoryFile older;
    ASSERT_TRUE(CreateDirectoryW((older.dir / L"Halvorn").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((older.dir / L"Halvorn\\Sweepkit").c_str(), nullptr));
    std::string sql = std::string(kExpectedTable) + ";";
    for (int i = 0; i < 30; ++i) sql += oldRow(i) + keptRow(i);
    ASSERT_EQ(SqliteTest::Exec(older.file, "PRAGMA encoding='UTF-16le'; " + sql), SQLITE_OK);

    for (HistoryFile* history : {&ours, &older}) {
        std::string bytes;
        ASSERT_TRUE(WyTest::ReadFileBytes(history->file, &bytes));
        ASSERT_NE(bytes.find(secretBytes), std::string::npos);
        {
            CWyTraceSqlite3Log log(history->file);
            ASSERT_TRUE(log.AddCleanRecord("File", L"today", 0));
            log.CommitAndClose();
        }
        ASSERT_TRUE(WyTest::ReadFileBytes(history->file, &bytes));
        EXPECT_EQ(bytes.find(secretBytes), std::string::npos);
        EXPECT_EQ(history->Rows("Path LIKE 'C:\\kept\\%'"), 30);
        EXPECT_EQ(history->Rows("Path='today'"), 1);
    }
    const HistoryFile& history = older;

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open16(history.file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* plan = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "EXPLAIN QUERY PLAN DELETE FROM CleanHistory WHERE "
                                 "date('now','-4 day') > Time",
                                 -1, &plan, nullptr),
              SQLITE_OK);
    std::string steps;
    while (sqlite3_step(plan) == SQLITE_ROW)
        steps += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)) + std::string("; ");
    sqlite3_finalize(plan);
    sqlite3_close(db);
    EXPECT_NE(steps.find("USING"), std::string::npos) << steps;
    EXPECT_NE(steps.find("INDEX"), std::string::npos) << steps;

    HistoryFile other;
    other.SeedDaysBack({});
    ASSERT_EQ(SqliteTest::Exec(other.file, "DROP INDEX CleanHistoryTime; "
                                           "CREATE INDEX ByTime ON CleanHistory(Time, Type)"),
              SQLITE_OK);
    CWyTraceSqlite3Log log(other.file);
    ASSERT_TRUE(log.AddCleanRecord("File", L"x", 0));
    log.CommitAndClose();
    EXPECT_EQ(Scalar(other.file, "SELECT count(*) FROM sqlite_master WHERE type='index'"), 1);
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
