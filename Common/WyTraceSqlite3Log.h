// WyTraceSqlite3Log.h: CWyTraceSqlite3Log, the clean-history database: one row of the table
// CleanHistory in "Tracecleanlist.dat" (the product's folder under the common application data
// folder, shared by every user of the machine) for each trace a clean handled. A clean's rows
// are committed in batches (a second or kBatchRows rows apart, the first batch holding the purge
// of rows older than four days) and the rest by CommitAndClose at the end of the clean, so that
// a clean that never ends loses at most its last batch, which is rolled back when the file is
// next closed. The file is opened with secure_delete, so that purged rows leave nothing of their
// text in it, and its Time column is indexed for the purge. A file (or journal) that is a link to
// another file is not opened: nothing is written through it.
#pragma once

#include <windows.h>

#include <string>

#include "Common/CleanHistorySink.h"
#include "Common/Singleton.h"

struct sqlite3;
struct sqlite3_stmt;

class CWyTraceSqlite3Log : public WyUtils::CSingleton<CWyTraceSqlite3Log>,
                           public ICleanHistorySink {
public:
    // The process's recorder, on the machine's history file.
    CWyTraceSqlite3Log();
    // A recorder of its own on the given file (tests, benchmarks).
    explicit CWyTraceSqlite3Log(const std::wstring& file);
    ~CWyTraceSqlite3Log() override;
    CWyTraceSqlite3Log(const CWyTraceSqlite3Log&) = delete;
    CWyTraceSqlite3Log& operator=(const CWyTraceSqlite3Log&) = delete;

    // Opens the file and begins the clean's transaction. Only the first AddCleanRecord after
    // construction or Close opens; a failed open is not retried before the next Close.
    bool Open();
    // type is UTF-8 ("File", "Reg", ...); true when the row was inserted.
    BOOL AddCleanRecord(const std::string& type, const std::wstring& path,
                        long long fileSize) override;
    // Closes the file; what was not committed is rolled back.
    bool Close();
    // The end of a clean: commit, then Close.
    void CommitAndClose() override;

    // The machine's history file; empty when the common application data folder is unknown.
    static std::wstring MachineDatabasePath();

    // How many rows a batch holds at the most; a batch is also committed a second after it began.
    static const unsigned kBatchRows = 2000;
    static const DWORD kBatchMs = 1000;

private:
    bool OpenConnection(const std::wstring& file);
    // Indexes the Time column unless an index begins with it; true when this made the index.
    bool IndexTime();
    void BeginBatch();
    // Commits the rows so far and begins the next batch.
    void CommitBatch();

    bool m_bOpened;           // an open was attempted since construction or the last Close
    sqlite3* m_pDb;           // null while closed
    sqlite3_stmt* m_pInsert;  // the row statement, prepared at the first row after an open
    DWORD m_dwVersion;        // the product build number, read at each open
    unsigned m_nBatchRows;    // rows of the batch being written
    DWORD m_dwBatchStart;     // GetTickCount when it began
    CRITICAL_SECTION m_cs;    // recursive; guards the above
    std::wstring m_strFile;   // empty: MachineDatabasePath()
};
