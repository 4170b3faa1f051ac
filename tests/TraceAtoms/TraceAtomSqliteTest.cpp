// TraceAtomSqliteTest.cpp: the "sqlite" atom on real databases: table names that are SQL text, the
// cases that give no trace, a scan that changes and creates nothing, WAL and locked databases,
// a long path, a refused delete, a stop during the clean's wait, secure deletion, links, and a
// database that is no longer the one the scan saw.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <thread>
#include <vector>

#include "Common/DataBaseOpt.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "TraceAtoms/TraceAtomSqlite.h"
#include "support/FolderSwap.h"
#include "support/ScopedUnixLink.h"
#include "support/SqliteTestKit.h"
#include "support/TestDoubles.h"
#include "support/TestSupport.h"
#include "TraceAtoms/SkipListEntries.h"
#include "support/TraceBuilders.h"
#include "support/UnixShell.h"

namespace {

using SqliteTest::Exec;
using SqliteTest::FixtureSql;
using SqliteTest::Scalar;
using WyTest::ToUtf8;

// The skip list of this process alone, kept in memory in place of the library's shared file.
class MemorySkipList {
public:
    MemorySkipList()
        : m_add("AddSthToFile", WyCommonLib::AsFarProc(&Add)),
          m_get("GetBufFromFile", WyCommonLib::AsFarProc(&Get)) {
        Text().clear();
    }
    static std::wstring& Text() {
        static std::wstring text;
        return text;
    }

private:
    static BOOL WINAPI Add(wchar_t*, DWORD, const wchar_t* text, const wchar_t*, BOOL) {
        Text() += std::wstring(text) + L"\r\n";
        return TRUE;
    }
    static DWORD WINAPI Get(wchar_t*, DWORD, wchar_t* out, DWORD outChars, const wchar_t*, BOOL) {
        if (out && outChars) {
            const size_t chars = Text().size() < outChars - 1 ? Text().size() : outChars - 1;
            Text().copy(out, chars);
            out[chars] = L'\0';
        }
        return static_cast<DWORD>(Text().size());
    }
    WyCommonLib::ScopedExportOverride m_add;
    WyCommonLib::ScopedExportOverride m_get;
};

// The paths the list holds, in order (each entry is dated).
std::vector<std::wstring> ListedPaths() {
    std::vector<std::wstring> paths;
    for (const SkipListEntries::Entry& entry : SkipListEntries::Parse(MemorySkipList::Text().c_str()))
        paths.push_back(entry.path);
    return paths;
}

class SqliteAtomTest : public ::testing::Test {
protected:
    std::wstring Db(const std::wstring& name, const std::string& sql) {
        const std::wstring file = m_dir / name;
        EXPECT_EQ(Exec(file, sql), SQLITE_OK) << sql;
        return file;
    }
    // Parses an atom over the test's folder (or the given path) and scans it.
    bool Scan(CTraceAtomSqlite& atom, const std::wstring& table, const std::string& more = "",
              const std::wstring& path = L"") {
        tinyxml2::XMLDocument doc;
        const std::string xml = "<atom type=\"sqlite\" path=\"" +
                                ToUtf8(path.empty() ? m_dir.path() : path) + "\" tablename=\"" +
                                Escape(ToUtf8(table)) + "\" " + more + "/>";
        if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS ||
            !atom.Parse(L"browser", doc.FirstChildElement("atom"))) {
            return false;
        }
        atom.m_pCallBack = &m_callBack;
        return atom.Scan() != FALSE;
    }
    static std::string Escape(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '"') out += "&quot;";
            else if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else out += c;
        }
        return out;
    }
    static TraceStatMap Totals(unsigned long long traces) {
        TraceStatMap totals;
        totals[L"tracecount"] = traces;
        return totals;
    }
    std::vector<std::wstring> FolderEntries() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((m_dir / L"*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L".."))
                names.push_back(data.cFileName);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }

    WyTest::TempDir m_dir{L"sqlatom"};
    WyTest::RecordingCallBack m_callBack;
    WyTest::RecordingHistory m_history;
    MemorySkipList m_skipList;
};

TEST_F(SqliteAtomTest, TableNameIsRequired) {
    CTraceAtomSqlite atom;
    EXPECT_FALSE(Scan(atom, L""));
    CTraceAtomSqlite other;
    tinyxml2::XMLDocument doc;
    doc.Parse("<atom type=\"sqlite\" path=\"C:\\x\"/>");
    EXPECT_FALSE(other.Parse(L"browser", doc.FirstChildElement("atom")));
}

// A table name is a name whatever it holds: quotes, SQL, any length. The clean empties that
// table alone.
TEST_F(SqliteAtomTest, TableNamesAreNamesNotSql) {
    const std::wstring names[] = {
        L"it's \"quoted\"",
        L"t; DROP TABLE keep; --",
        L"x' OR '1'='1",
        std::wstring(100, L'n'),
    };
    for (const std::wstring& name : names) {
        WyTest::TempDir dir(L"sqlname");
        const std::wstring file = dir / L"History";
        const std::string quoted = ToUtf8(CSqlLiteConnection::QuoteIdentifier(name));
        ASSERT_EQ(Exec(file, FixtureSql(quoted, 3, "visited")), SQLITE_OK) << ToUtf8(name);
        CTraceAtomSqlite atom;
        ASSERT_TRUE(Scan(atom, name, "", dir.path())) << ToUtf8(name);
        ASSERT_EQ(atom.m_vecTrace.size(), 1u) << ToUtf8(name);
        EXPECT_EQ(atom.m_vecTrace[0]->m_mapString[L"tablename"], name);
        EXPECT_EQ(atom.m_vecTrace[0]->m_mapString[L"filepath"], file);
        atom.Clean(Totals(1));
        EXPECT_EQ(Scalar(file, "SELECT count(*) FROM " + quoted), 0) << ToUtf8(name);
        EXPECT_EQ(Scalar(file, "SELECT count(*) FROM keep"), 1) << ToUtf8(name);
        EXPECT_EQ(Scalar(file, "SELECT count(*) FROM sqlite_master WHERE type='table'"), 2);
    }
    EXPECT_EQ(m_history.m_vecRows.size(), 4u);
    EXPECT_EQ(m_history.m_vecRows[0].type, "Sqlite");
}

// No trace, and every file as it was: no table, an empty table, a file that is no database,
// and a name from the "filename" list that does not exist (it must not be created).
TEST_F(SqliteAtomTest, ScanChangesAndCreatesNothing) {
    Db(L"empty.db", "CREATE TABLE urls(url TEXT);");
    Db(L"other.db", "CREATE TABLE cookies(name TEXT); INSERT INTO cookies VALUES('c');");
    ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / L"notes.db", std::string(4096, 'x')));
    const std::vector<std::wstring> before = FolderEntries();
    std::vector<std::string> bytes;
    for (const std::wstring& name : before) {
        bytes.emplace_back();
        ASSERT_TRUE(WyTest::ReadFileBytes(m_dir / name, &bytes.back()));
    }
    CTraceAtomSqlite walked;
    ASSERT_TRUE(Scan(walked, L"urls"));
    CTraceAtomSqlite named;
    ASSERT_TRUE(Scan(named, L"urls", "filename=\"missing.db|empty.db\""));
    EXPECT_TRUE(walked.m_vecTrace.empty());
    EXPECT_TRUE(named.m_vecTrace.empty());
    EXPECT_EQ(FolderEntries(), before);
    for (size_t i = 0; i < before.size(); ++i) {
        std::string now;
        ASSERT_TRUE(WyTest::ReadFileBytes(m_dir / before[i], &now));
        EXPECT_EQ(now, bytes[i]) << ToUtf8(before[i]);
    }
}

// A WAL database is read without a change to its bytes, and emptied by the clean.
TEST_F(SqliteAtomTest, WalDatabase) {
    const std::wstring file =
        Db(L"wal.db", "PRAGMA journal_mode=WAL;" + FixtureSql("urls", 5, "walrow"));
    std::string before;
    ASSERT_TRUE(WyTest::ReadFileBytes(file, &before));
    CTraceAtomSqlite atom;
    ASSERT_TRUE(Scan(atom, L"urls"));
    ASSERT_EQ(atom.m_vecTrace.size(), 1u);
    std::string after;
    ASSERT_TRUE(WyTest::ReadFileBytes(file, &after));
    EXPECT_EQ(after, before);
    atom.Clean(Totals(1));
    EXPECT_EQ(Scalar(file, "SELECT count(*) FROM urls"), 0);
}

// The scan leaves the file unlocked (its statement is finalized before the close), and a
// database locked longer than the scan's 20 ms is passed over.
TEST_F(SqliteAtomTest, ScanUnlocksAndPassesOverLockedDatabase) {
    const std::wstring file = Db(L"History", FixtureSql("urls", 2, "row"));
    {
        CTraceAtomSqlite atom;
        ASSERT_TRUE(Scan(atom, L"urls"));
        EXPECT_EQ(atom.m_vecTrace.size(), 1u);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(ToUtf8(file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    SqliteTest::LockHolder holder(file, "BEGIN EXCLUSIVE;");
    ASSERT_TRUE(holder.WaitHeld());
    CTraceAtomSqlite atom;
    ASSERT_TRUE(Scan(atom, L"urls"));
    EXPECT_TRUE(atom.m_vecTrace.empty());
}

// The database is opened by its full path: a 300-character name is judged, not a cut copy.
TEST_F(SqliteAtomTest, LongPathOpensTheFileItself) {
    const std::wstring deep = m_dir / std::wstring(120, L'd');
    const std::wstring folder = deep + L"\\" + std::wstring(120, L'e');
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring file = folder + L"\\long-database-file.db";
    ASSERT_GT(file.size(), 260u);
    ASSERT_EQ(Exec(file, FixtureSql("urls", 2, "long")), SQLITE_OK);
    CTraceAtomSqlite atom;
    ASSERT_TRUE(Scan(atom, L"urls", "", folder));
    ASSERT_EQ(atom.m_vecTrace.size(), 1u);
    EXPECT_EQ(atom.m_vecTrace[0]->m_mapString[L"filepath"], file);
    atom.Clean(Totals(1));
    EXPECT_EQ(Scalar(file, "SELECT count(*) FROM urls"), 0);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\long*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, L"long-database-file.db");
    EXPECT_FALSE(FindNextFileW(find, &data));  // no cut copy beside it
    FindClose(find);
}

// A refused delete leaves the table handled but in place, with its reason, still counted in the
// totals and out of the clean history; it is listed, and not offered again.
TEST_F(SqliteAtomTest, RefusedDeleteIsListedThenPassedOver) {
    const std::wstring file = Db(L"History", FixtureSql("urls", 2, "row") +
                                                 "CREATE TRIGGER keep BEFORE DELETE ON urls "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    CTraceAtomSqlite atom;
    ASSERT_TRUE(Scan(atom, L"urls"));
    ASSERT_EQ(atom.m_vecTrace.size(), 1u);
    atom.Clean(Totals(1));
    EXPECT_TRUE(atom.m_vecTrace[0]->m_bCleaned);
    EXPECT_EQ(atom.m_vecTrace[0]->m_mapString[L"leftreason"], L"not removed");
    EXPECT_EQ(atom.m_mapStat[L"tracecount"], 1u);
    EXPECT_EQ(Scalar(file, "SELECT count(*) FROM urls"), 2);
    EXPECT_EQ(ListedPaths(), std::vector<std::wstring>{file});
    CTraceAtomSqlite again;
    ASSERT_TRUE(Scan(again, L"urls"));
    EXPECT_TRUE(again.m_vecTrace.empty());
    // A listed path is a whole entry: a database whose path merely begins it is still offered.
    const std::wstring longer = Db(L"History-2", FixtureSql("urls", 1, "row"));
    CTraceAtomSqlite third;
    ASSERT_TRUE(Scan(third, L"urls"));
    ASSERT_EQ(third.m_vecTrace.size(), 1u);
    EXPECT_EQ(third.m_vecTrace[0]->m_mapString[L"filepath"], longer);
}

// A stop ends the clean's wait for a locked database at once; the database is not listed.
TEST_F(SqliteAtomTest, StopEndsTheWaitForALock) {
    const std::wstring file = Db(L"History", FixtureSql("urls", 2, "row"));
    CTraceAtomSqlite atom;
    ASSERT_TRUE(Scan(atom, L"urls"));
    ASSERT_EQ(atom.m_vecTrace.size(), 1u);
    // Held for 8 s: a clean that waited on regardless would get the lock and empty the table.
    SqliteTest::LockHolder holder(file, "BEGIN EXCLUSIVE;", 8000);
    ASSERT_TRUE(holder.WaitHeld());
    std::thread stopper([&] {
        Sleep(300);
        m_callBack.m_bStopped = TRUE;
    });
    atom.CleanTrace(atom.m_vecTrace[0].get());
    stopper.join();
    EXPECT_FALSE(holder.Released());  // the clean gave up before the lock went
    holder.Release();
    EXPECT_TRUE(MemorySkipList::Text().empty());
    EXPECT_EQ(Scalar(file, "SELECT count(*) FROM urls"), 2);
}

// The removed rows do not stay readable in the file.
TEST_F(SqliteAtomTest, DeletedRowsLeaveNoBytes) {
    const std::wstring file = Db(L"History", FixtureSql("urls", 200, "secret-visited-page"));
    CTraceAtomSqlite atom;
    ASSERT_TRUE(Scan(atom, L"urls"));
    atom.Clean(Totals(1));
    std::string bytes;
    ASSERT_TRUE(WyTest::ReadFileBytes(file, &bytes));
    EXPECT_EQ(bytes.find("secret-visited-page"), std::string::npos);
    EXPECT_EQ(Scalar(file, "SELECT count(*) FROM keep"), 1);
}

// A database reached through a file link is neither offered nor emptied; its target outside the
// rule's folder keeps its rows.
TEST_F(SqliteAtomTest, LinkedDatabaseIsLeftAlone) {
    WyTest::TempDir outside(L"sqlvictim");
    const std::wstring victim = outside / L"Victim.db";
    ASSERT_EQ(Exec(victim, FixtureSql("urls", 3, "victim")), SQLITE_OK);
    int status = -1;
    ASSERT_TRUE(WyTest::RunUnixShell("ln -s " + WyTest::ShellQuote(WyTest::UnixPathOf(victim)) +
                                         " " +
                                         WyTest::ShellQuote(WyTest::UnixPathOf(m_dir / L"History")),
                                     &status));
    ASSERT_EQ(status, 0);
    CTraceAtomSqlite atom;
    ASSERT_TRUE(Scan(atom, L"urls"));
    EXPECT_TRUE(atom.m_vecTrace.empty());
    CTraceDataPtr trace(WyTest::MakeTrace(TRACE_SQLITE, {{L"filepath", (m_dir / L"History").c_str()},
                                                          {L"tablename", L"urls"}},
                                            {{L"tracecount", 1}}));
    atom.CleanTrace(trace.get());
    EXPECT_EQ(Scalar(victim, "SELECT count(*) FROM urls"), 3);
    EXPECT_TRUE(trace->m_bCleaned);
}

// SQLite writes a database's side files by name (its journal, and in WAL mode the log and the
// shared-memory index): a link planted at one of them leaves the database alone and listed, and
// the file the link leads to outside stays as it was.
TEST_F(SqliteAtomTest, ALinkedSideFileLeavesTheDatabaseAndTheVictimAlone) {
    struct SideCase {
        const wchar_t* suffix;
        std::string sql;
        std::string victimBytes;
    };
    const SideCase cases[] = {
        {L"-journal", "", "victim text"},
        {L"-journal", "", std::string(512, '\0')},  // no hot journal: SQLite would write it
        {L"-wal", "PRAGMA journal_mode=WAL;", std::string(64, 'w')},
        {L"-shm", "PRAGMA journal_mode=WAL;", std::string(64, 's')},
    };
    WyTest::TempDir outside(L"sqlside");
    for (const SideCase& c : cases) {
        SCOPED_TRACE(ToUtf8(c.suffix));
        MemorySkipList::Text().clear();
        WyTest::TempDir dir(L"sqlside");
        const std::wstring file = dir / L"History";
        ASSERT_EQ(Exec(file, c.sql + FixtureSql("urls", 2, "row")), SQLITE_OK);
        const std::wstring victim = outside / WyTest::UniqueName(L"victim");
        ASSERT_TRUE(WyTest::WriteFileBytes(victim, c.victimBytes));
        CTraceAtomSqlite atom;
        ASSERT_TRUE(Scan(atom, L"urls", "", dir.path()));
        ASSERT_EQ(atom.m_vecTrace.size(), 1u);
        {
            DeleteFileW((file + c.suffix).c_str());  // the scan's read may have left an empty one
            WyTest::ScopedUnixLink link(file + c.suffix, victim);
            ASSERT_TRUE(link.made());
            atom.Clean(Totals(1));
            EXPECT_TRUE(link.IsIntact());
        }
        std::string after;
        ASSERT_TRUE(WyTest::ReadFileBytes(victim, &after)) << "the victim is gone";
        EXPECT_TRUE(after == c.victimBytes) << after.size() << " bytes";
        EXPECT_TRUE(atom.m_vecTrace[0]->m_bCleaned);
        EXPECT_EQ(ListedPaths(), std::vector<std::wstring>{file});
        EXPECT_EQ(Scalar(file, "SELECT count(*) FROM urls"), 2);
    }
}
// A rule's folder may itself be reached through a link (user folders are links under Wine): the
// rule names it, so its databases are offered and emptied, as the file atom deletes its files.
TEST_F(SqliteAtomTest, RuleFolderReachedThroughALinkIsEmptied) {
    WyTest::TempDir target(L"sqllinked");
    const std::wstring file = target / L"History";
    WyTest::ScopedUnixLink link(m_dir / L"rulelink", target.path());
    ASSERT_TRUE(link.made());
    // The rule's database itself first, then its folder.
    for (const std::wstring& path : {m_dir / L"rulelink\\History", m_dir / L"rulelink"}) {
        SCOPED_TRACE(ToUtf8(path));
        DeleteFileW(file.c_str());
        ASSERT_EQ(Exec(file, FixtureSql("urls", 2, "row")), SQLITE_OK);
        CTraceAtomSqlite atom;
        ASSERT_TRUE(Scan(atom, L"urls", "", path));
        ASSERT_EQ(atom.m_vecTrace.size(), 1u);
        atom.Clean(Totals(1));
        EXPECT_EQ(Scalar(file, "SELECT count(*) FROM urls"), 0);
        EXPECT_TRUE(MemorySkipList::Text().empty());
    }
}

// Between the scan and the clean the database's folder, or its parent, is replaced by a link to
// a victim's folder holding a database of the same name and table: neither table loses a row,
// and the trace says it was left; a table whose rows changed since the scan is left too.
TEST_F(SqliteAtomTest, ATableNoLongerTheOneTheScanSawIsLeft) {
    WyTest::TempDir victims(L"sqlvictims");
    const std::wstring scanned = m_dir / L"app\\db", victim = victims / L"app\\db";
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, scanned.c_str(), nullptr), ERROR_SUCCESS);
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, victim.c_str(), nullptr), ERROR_SUCCESS);
    ASSERT_EQ(Exec(victim + L"\\History", FixtureSql("urls", 4, "victim")), SQLITE_OK);
    const struct {
        const char* what;
        std::wstring folder, target;  // swapped for a link to target; none: a row is added
        const wchar_t* reason;
    } cases[] = {
        {"the database's folder", scanned, victim, L"moved since the scan"},
        {"its parent", m_dir / L"app", victims / L"app", L"moved since the scan"},
        {"a row added", L"", L"", L"changed since the scan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW((scanned + L"\\History").c_str());
        ASSERT_EQ(Exec(scanned + L"\\History", FixtureSql("urls", 3, "scanned")), SQLITE_OK);
        CTraceAtomSqlite atom;
        ASSERT_TRUE(Scan(atom, L"urls", "", scanned));
        ASSERT_EQ(atom.m_vecTrace.size(), 1u);
        const LONG recorded = m_history.records;
        if (c.folder.empty()) {
            ASSERT_EQ(Exec(scanned + L"\\History", "INSERT INTO urls VALUES('late', 9);"),
                      SQLITE_OK);
            atom.Clean(Totals(1));
        } else {
            WyTest::FolderSwap swap(c.folder, c.target);
            ASSERT_TRUE(swap.Swap());
            atom.Clean(Totals(1));
        }
        EXPECT_EQ(Scalar(victim + L"\\History", "SELECT count(*) FROM urls"), 4);
        EXPECT_EQ(Scalar(scanned + L"\\History", "SELECT count(*) FROM urls"),
                  c.folder.empty() ? 4 : 3);
        const CTraceDataPtr& trace = atom.m_vecTrace[0];
        EXPECT_EQ(trace->m_mapString[L"leftreason"], c.reason);
        EXPECT_EQ(m_callBack.LastTotals().at(L"tracecount"), 1u) << "not counted as removed";
        EXPECT_EQ(m_history.records, recorded);
        EXPECT_TRUE(MemorySkipList::Text().empty());
    }
}

// Rounds of a scan at rest and a clean of five databases while their folder is swapped for a
// link and back every 2 ms: the victim's tables never lose a row, neither to a DELETE nor to a
// journal of ours that SQLite would have written beside the victim's database and rolled back
// into it.
TEST_F(SqliteAtomTest, ACleanRacingASwapperNeverEmptiesTheVictimsTables) {
    WyTest::TempDir victims(L"sqlvictims");
    const std::wstring scanned = m_dir / L"race", victim = victims / L"race";
    const int kRounds = 6, kDatabases = 5;
    ASSERT_TRUE(CreateDirectoryW(scanned.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(victim.c_str(), nullptr));
    for (int i = 0; i < kDatabases; ++i)
        ASSERT_EQ(Exec(victim + L"\\db" + std::to_wstring(i), FixtureSql("urls", 4, "victim")),
                  SQLITE_OK);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < kDatabases; ++i) {
            const std::wstring file = scanned + L"\\db" + std::to_wstring(i);
            DeleteFileW(file.c_str());
            ASSERT_EQ(Exec(file, FixtureSql("urls", 3, "scanned")), SQLITE_OK);
        }
        MemorySkipList::Text().clear();  // a database the swap made fail is listed: not next round
        CTraceAtomSqlite atom;
        ASSERT_TRUE(Scan(atom, L"urls", "", scanned));
        ASSERT_EQ(atom.m_vecTrace.size(), static_cast<size_t>(kDatabases));
        WyTest::FolderSwap swap(scanned, victim);
        ASSERT_TRUE(swap.StartSwapping(50));
        atom.Clean(Totals(kDatabases));
        ASSERT_TRUE(swap.WaitSwapping());
        for (int i = 0; i < kDatabases; ++i)
            EXPECT_EQ(Scalar(victim + L"\\db" + std::to_wstring(i), "SELECT count(*) FROM urls"),
                      4)
                << i;
        for (const CTraceDataPtr& trace : atom.m_vecTrace) {
            const long long rows =
                Scalar(trace->m_mapString[L"filepath"], "SELECT count(*) FROM urls");
            if (trace->m_mapString.count(L"leftreason")) {
                EXPECT_EQ(rows, 3);  // left as it was
            }
        }
    }
}

}  // namespace
