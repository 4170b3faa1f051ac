// TraceAtomSqlite.h: CTraceAtomSqlite, the "sqlite" atom: empties one named table ("tablename")
// of the SQLite databases found by the file walk. The scan offers each database whose table
// holds rows and changes nothing; the clean deletes the rows (securely), never the table or the
// file. A database whose delete is refused goes to the skip list and is not offered again.
#pragma once

#include "TraceAtoms/TraceAtomFile.h"

class CSqlLiteConnection;

class CTraceAtomSqlite : public CTraceAtomFile {
public:
    CTraceAtomSqlite();
    ~CTraceAtomSqlite() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL CleanTrace(CTraceData* trace) override;
    void OnFileFound(const std::wstring& path, unsigned long long size) override;

protected:
    // What a scan saw of a table, for the clean to check it against: where the database file
    // was (its final path, through SQLite's own handle) and its rows (their number and a hash
    // of their row ids).
    struct TableSeen {
        std::wstring place;
        std::wstring rows;
    };
    // The table exists in the database and holds a row; read-only, waits 20 ms for a lock.
    BOOL HasRows(const std::wstring& path, TableSeen* seen) const;
    // Deletes the table's rows; a refused delete (not a stop) lists the database, as does a link
    // at the name of a file SQLite would write beside it. Null when the rows are gone, else why
    // they are not (TraceField::kLeftReason's words), among them that the table is no longer the
    // one the scan saw.
    const wchar_t* EmptyTable(const CTraceData& trace);
    // Begins the clean's write transaction once the database SQLite opened is the one the scan
    // saw, where it saw it, and its rows are the ones the scan saw: FALSE when the transaction
    // could not begin, or (*moved says why) when the table is not that one.
    BOOL BeginOnScannedTable(CSqlLiteConnection& db, const CTraceData& trace,
                             const wchar_t** moved);
    // "rows:N:hash" of the table's row ids (order and all), or "rows:N" for a table without
    // them; FALSE when the table cannot be read.
    static BOOL ReadRows(CSqlLiteConnection& db, const std::wstring& table, std::wstring* rows,
                         long long* count);
    // TRUE when another program holds the database so that it cannot be read now.
    BOOL IsHeldByAnother(const std::wstring& path) const;
    // The trace's table was not emptied: it is handled, with the reason, still counted in the
    // running totals and out of the clean history.
    void LeaveInPlace(CTraceData* trace, const wchar_t* reason);
    void MakeTrace(const std::wstring& path, const TableSeen& seen);
    // TRUE when the database is reached through a link, judged as the file atom judges a file
    // it deletes (the rule's folder as the system places it); FALSE when it cannot be opened.
    BOOL IsLinkedDatabase(const std::wstring& path) const;
    BOOL IsStoppedNow();
    // SQLite's busy handler of the clean: short sleeps up to 30 s, ended early by a stop.
    static int WaitWhileBusy(void* atom, int count);

    std::wstring m_strTableName;  // "tablename", whole
    DWORD m_dwBusyStart;          // GetTickCount when the clean's current wait began
};
