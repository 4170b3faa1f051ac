// SqliteTestKit.h: what the SQLite tests share: SQL run on a database file of the test's own
// through a connection of the test's own, and a connection that holds a lock from another
// thread until the test lets it go.
#pragma once

#include <windows.h>
#include <sqlite3.h>

#include <string>
#include <thread>

#include "UniqueHandle.h"

namespace SqliteTest {

// Runs SQL on the file (created when missing); SQLite's code.
int Exec(const std::wstring& file, const std::string& sql);
// The first column of the first row as a number; -1 without a row or on an error.
long long Scalar(const std::wstring& file, const std::string& sql);
// The first column of the first row as text; "<none>" without a row or on an error.
std::string Text(const std::wstring& file, const std::string& sql);

// A database with a table "t" of rows and a table "keep" of one row, whose texts carry marker.
std::string FixtureSql(const std::string& table, int rows, const std::string& marker);

// Holds a lock on a database from a thread of its own: runs lockSql (e.g. "BEGIN EXCLUSIVE")
// and keeps the transaction until Release (or for holdMs at most), then rolls it back.
class LockHolder {
public:
    LockHolder(const std::wstring& file, const std::string& lockSql, DWORD holdMs = 60000);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // TRUE once the lock is held (waits up to 30 s).
    bool WaitHeld();
    // Lets the lock go and waits for the thread.
    void Release();
    bool Released() const { return m_bReleased; }

private:
    std::wstring m_file;
    std::string m_sql;
    DWORD m_dwHoldMs;
    UniqueHandle m_held;
    UniqueHandle m_release;
    volatile bool m_bReleased = false;
    int m_nCode = -1;
    std::thread m_thread;
};

}  // namespace SqliteTest
