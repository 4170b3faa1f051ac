// BrowserDatabase.h: CBrowserDatabase, one SQLite database of a browser profile, opened the way
// the profile atoms need it, and CBrowserStatement, one prepared statement on it.
//
// Contract: nothing throws. To read (the scan) the file is opened read-only and no file is made
// beside it: a database in WAL mode is read as immutable, as its file holds it, which keeps
// SQLite from opening its log and making its shared-memory file. To change (the clean) the file must exist, be placed by the
// system where the scan saw it (checked on SQLite's own handle, the one it writes through), and
// its journal, log and shared-memory names must be absent or files of their own. A browser that
// holds the database (as a running one does) makes an open or a transaction answer kInUse.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class CBrowserDatabase {
public:
    enum class Result { kOk, kMissing, kInUse, kElsewhere, kFailed };
    typedef int (*BusyHandler)(void* context, int count);

    CBrowserDatabase();
    ~CBrowserDatabase();
    CBrowserDatabase(const CBrowserDatabase&) = delete;
    CBrowserDatabase& operator=(const CBrowserDatabase&) = delete;

    // path: the file as SQLite should open it (the long form where needed); expectedFinal:
    // where the system must place it, in the plain form. kElsewhere when it places it
    // elsewhere (a link on the way) or is a link itself.
    Result OpenToRead(const std::wstring& path, const std::wstring& expectedFinal);
    Result OpenToChange(const std::wstring& path, const std::wstring& expectedFinal,
                        BusyHandler busy, void* context);
    void Close();

    bool IsOpen() const { return m_pDb != nullptr; }
    // Where the system places the open database (plain form).
    const std::wstring& FinalPath() const { return m_strFinal; }
    bool HasTable(const char* table);
    // Every named table exists and has every named column (names as SQL identifiers).
    bool HasColumns(const char* table, std::initializer_list<const char*> columns);

    // One write transaction, with removed rows overwritten (secure_delete). kInUse when another
    // program holds the database past the busy handler's wait.
    Result Begin();
    // UTF-8 SQL without parameters; false on an error, whose code LastCode keeps.
    bool Exec(const char* sql);
    Result Commit();
    void Rollback();

    sqlite3* Handle() const { return m_pDb; }
    int LastCode() const { return m_nLastCode; }
    // How an SQLite code reads for a browser's database: busy or locked is in use.
    static Result ResultOf(int code);

private:
    enum class Journal { kRollback, kWal, kUnknown };
    Result Open(const std::wstring& path, const std::wstring& expectedFinal, bool change);
    // The journal kind from the header of the file, through a handle that is checked to be the
    // file itself; kMissing or kElsewhere as the file is, kInUse (to read) when another
    // connection holds it exclusively.
    Result ReadJournal(const std::wstring& path, Journal* journal, bool change);
    bool IsSqliteHandleAt(const std::wstring& expectedFinal);

    sqlite3* m_pDb;
    std::wstring m_strFinal;
    int m_nLastCode;
};

class CBrowserStatement {
public:
    // Prepares UTF-8 SQL; Ok() tells whether it could be.
    CBrowserStatement(CBrowserDatabase& db, const char* sql);
    ~CBrowserStatement();
    CBrowserStatement(const CBrowserStatement&) = delete;
    CBrowserStatement& operator=(const CBrowserStatement&) = delete;

    bool Ok() const { return m_pStmt != nullptr; }
    CBrowserStatement& Bind(int index, long long value);
    CBrowserStatement& Bind(int index, const std::wstring& text);
    // The next row: true while there is one; false at the end or on an error (Failed() tells).
    bool Step();
    // Runs a statement that gives no rows; false on an error.
    bool Run();
    // Ready to run again with new values.
    void Reset();
    bool Failed() const { return m_bFailed; }
    int Code() const { return m_nCode; }

    int ColumnCount() const;
    long long Int(int column) const;
    std::wstring Text(int column) const;

private:
    sqlite3_stmt* m_pStmt;
    int m_nCode;
    bool m_bFailed;
};
