// SqliteTestKit.cpp: SQL on the tests' own database files.
#include "support/SqliteTestKit.h"

#include "support/TestSupport.h"

namespace SqliteTest {

namespace {

sqlite3* OpenRaw(const std::wstring& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(WyTest::ToUtf8(file).c_str(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "win32-longpath");
    if (db) sqlite3_busy_timeout(db, 5000);
    return db;
}

// Steps sql once on file and hands the statement to use.
template <typename Use>
void FirstRow(const std::wstring& file, const std::string& sql, Use use) {
    sqlite3* db = OpenRaw(file);
    sqlite3_stmt* stmt = nullptr;
    if (db && sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        use(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

}  // namespace

int Exec(const std::wstring& file, const std::string& sql) {
    sqlite3* db = OpenRaw(file);
    if (!db) return SQLITE_CANTOPEN;
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return code;
}

long long Scalar(const std::wstring& file, const std::string& sql) {
    long long value = -1;
    FirstRow(file, sql, [&](sqlite3_stmt* stmt) { value = sqlite3_column_int64(stmt, 0); });
    return value;
}

std::string Text(const std::wstring& file, const std::string& sql) {
    std::string value = "<none>";
    FirstRow(file, sql, [&](sqlite3_stmt* stmt) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        value = text ? reinterpret_cast<const char*>(text) : "";
    });
    return value;
}

std::string FixtureSql(const std::string& table, int rows, const std::string& marker) {
    std::string sql = "CREATE TABLE " + table + "(url TEXT, visits INTEGER);"
                      "CREATE TABLE keep(note TEXT); INSERT INTO keep VALUES('kept');";
    for (int i = 0; i < rows; ++i) {
        sql += "INSERT INTO " + table + " VALUES('" + marker + "-" + std::to_string(i) + "', " +
               std::to_string(i) + ");";
    }
    return sql;
}

LockHolder::LockHolder(const std::wstring& file, const std::string& lockSql, DWORD holdMs)
    : m_file(file),
      m_sql(lockSql),
      m_dwHoldMs(holdMs),
      m_held(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    m_thread = std::thread([this] {
        sqlite3* db = OpenRaw(m_file);
        m_nCode = db ? sqlite3_exec(db, m_sql.c_str(), nullptr, nullptr, nullptr) : -1;
        SetEvent(m_held.get());
        WaitForSingleObject(m_release.get(), m_dwHoldMs);
        m_bReleased = true;
        if (db) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
}

LockHolder::~LockHolder() { Release(); }

bool LockHolder::WaitHeld() {
    return WaitForSingleObject(m_held.get(), 30000) == WAIT_OBJECT_0 && m_nCode == SQLITE_OK;
}

void LockHolder::Release() {
    SetEvent(m_release.get());
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace SqliteTest
