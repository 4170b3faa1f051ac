// DataBaseOptTest.cpp: the SQLite wrapper: scalar reads and their failures, a read-only update
// refused, a query's ownership moved and its rows, a close refused while a query lives, and
// the two opens (an existing file only, or a file made when missing).
#include <windows.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Common/DataBaseOpt.h"
#include "support/SqliteTestKit.h"
#include "support/TestSupport.h"

namespace {

using SqliteTest::Exec;
using SqliteTest::FixtureSql;

// The wrapper: assigning a query to itself keeps its statement; a live statement keeps the
// connection from closing until it is finalized.
TEST(SqlWrapper, QueryOwnershipAndClose) {
    WyTest::TempDir dir(L"sqlwrap");
    const std::wstring file = dir / L"w.db";
    ASSERT_EQ(Exec(file, FixtureSql("t", 2, "w")), SQLITE_OK);
    CSqlLiteConnection db;
    ASSERT_TRUE(db.OpenFile(file, CSqlLiteConnection::kReadOnly));
    EXPECT_EQ(db.ExecuteScalar(L"SELECT count(*) FROM t"), 2);
    EXPECT_EQ(db.ExecuteScalar(L"SELECT count(*) FROM t WHERE url=?1", L"w-1"), 1);
    EXPECT_EQ(db.ExecuteScalar(L"SELECT url FROM t WHERE 0"), -1);
    EXPECT_EQ(db.ExecuteScalar(L"SELECT * FROM nowhere"), -1);
    EXPECT_EQ(db.LastResult(), SQLITE_ERROR);
    EXPECT_EQ(db.ExecuteUpdate(L"DELETE FROM t"), -1);  // read-only
    CSqlQuery query;
    ASSERT_TRUE(db.ExecuteQuery(L"SELECT url FROM t ORDER BY url", query));
    CSqlQuery& same = query;
    query = std::move(same);
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.GetString(0), L"w-0");
    EXPECT_TRUE(query.NextRow());
    EXPECT_FALSE(query.NextRow());
    EXPECT_EQ(db.Close(), SQLITE_BUSY);
    query.Finalize();
    EXPECT_EQ(db.Close(), SQLITE_OK);
    CSqlLiteConnection missing;
    EXPECT_FALSE(missing.OpenFile(dir / L"absent.db", CSqlLiteConnection::kReadWrite));
    EXPECT_FALSE(WyTest::FileExists(dir / L"absent.db"));
    CSqlLiteConnection created;  // the UTF-16 open makes a missing file, as SQLite's open16 does
    EXPECT_TRUE(created.OpenDatabase(dir / L"made.db"));
    EXPECT_EQ(created.ExecuteUpdate(L"CREATE TABLE m(x); INSERT INTO m VALUES(1), (2)"), 2);
}

}  // namespace
