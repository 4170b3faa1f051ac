// DataBaseOpt.h: CSqlLiteConnection and CSqlQuery, the small SQL wrapper of the engine's SQLite
// users. Contract: nothing throws; every operation returns a result and keeps SQLite's code of
// the last operation (LastResult). A query owns the statement it was handed and finalizes it;
// finalize every query before its connection closes, or the file stays open and locked.
#pragma once

#include <windows.h>

#include <string>

struct sqlite3;
struct sqlite3_stmt;

class CSqlQuery {
public:
    CSqlQuery();
    CSqlQuery(sqlite3* db, sqlite3_stmt* stmt, BOOL eof, BOOL own);
    virtual ~CSqlQuery();
    CSqlQuery(const CSqlQuery&) = delete;
    // Finalizes what this query holds, then takes the other's statement and state; the other
    // is left without a statement. Assigning a query to itself changes nothing.
    CSqlQuery& operator=(CSqlQuery&& other) noexcept;

    void Finalize();
    BOOL Eof() const { return m_bEof; }
    int ColumnCount() const { return m_nColumns; }
    // Steps to the next row; FALSE at the end or on an error (then Eof is TRUE as well).
    BOOL NextRow();
    // TRUE when the last step failed (rather than reaching the end).
    BOOL Failed() const { return m_bFailed; }
    // Column of the current row; empty or 0 at the end.
    std::wstring GetString(int column) const;
    long long GetInt64(int column) const;

private:
    sqlite3* m_pDb;          // not owned
    sqlite3_stmt* m_pStmt;   // finalized here when m_bOwn
    BOOL m_bEof;             // no current row
    int m_nColumns;          // result columns of the statement
    BOOL m_bOwn;
    BOOL m_bFailed = FALSE;  // the last NextRow ended on an error
};

class CSqlLiteConnection {
public:
    // Opening modes of OpenFile. None of them creates a file unless it says so.
    enum OpenMode { kReadOnly, kReadWrite, kReadWriteCreate };

    CSqlLiteConnection();
    virtual ~CSqlLiteConnection();
    CSqlLiteConnection(const CSqlLiteConnection&) = delete;
    CSqlLiteConnection& operator=(const CSqlLiteConnection&) = delete;

    // UTF-16 open; creates a missing file. TRUE when SQLite answered SQLITE_OK.
    BOOL OpenDatabase(const std::wstring& path);
    // Opens the full path (any length) through SQLite's long-path VFS, in the given mode; with
    // checkSideFiles, one that opens and deletes the database's journal and WAL log only beside
    // the database's own place (CSideFileVfs).
    BOOL OpenFile(const std::wstring& path, OpenMode mode, bool checkSideFiles = false);
    // Stored, and handed to SQLite when a connection is open (now or at the next open).
    void SetBusyTimeout(int milliseconds);
    // Replaces the time-out by a handler of the caller's (SQLite's busy-handler contract).
    void SetBusyHandler(int (*handler)(void* context, int count), void* context);

    // Runs SQL text without a result; -1 on failure, else the rows it changed.
    int ExecuteUpdate(const std::wstring& sql);
    // Prepares one statement; null on failure. The caller finalizes it.
    sqlite3_stmt* PrepareStatement(const std::wstring& sql);
    // Prepares, binds textParam (when given) to the first parameter and steps once. On success
    // the query holds the statement, at its first row or at its end.
    BOOL ExecuteQuery(const std::wstring& sql, CSqlQuery& query,
                      const wchar_t* textParam = nullptr);
    // Column 0 of the first row read as a decimal number (text that is none gives 0); -1 when
    // the query fails or gives no row.
    int ExecuteScalar(const std::wstring& sql, const wchar_t* textParam = nullptr);

    // Closes the connection; SQLite's code (SQLITE_BUSY while a statement is live).
    int Close();

    sqlite3* Handle() const { return m_pDb; }
    // The system's handle of the open database file, as SQLite holds it; INVALID_HANDLE_VALUE
    // when no file is open. It stays SQLite's: never closed by the caller.
    HANDLE FileHandle() const;
    int LastResult() const { return m_nLastResult; }

    // A name as an SQL identifier in double quotes, embedded quotes doubled.
    static std::wstring QuoteIdentifier(const std::wstring& name);

private:
    BOOL AfterOpen(int code);

    sqlite3* m_pDb;        // owned; closed by the destructor
    int m_nBusyTimeout;    // milliseconds
    int m_nLastResult;     // SQLite code of the last operation
};
