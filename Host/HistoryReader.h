// HistoryReader.h: CHistoryReader, the newest rows of the clean-history database, read-only.
// The database names no item: a row holds its number, date, kind, where the trace was and its
// size.
#pragma once

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct HistoryRow {
    long long id = 0;
    std::wstring time, type, path;
    long long size = 0;
    long long version = 0;
};

// Owns the read-only connection; closed after its statement.
class CHistoryReader {
public:
    CHistoryReader() = default;
    ~CHistoryReader();
    CHistoryReader(const CHistoryReader&) = delete;
    CHistoryReader& operator=(const CHistoryReader&) = delete;

    // The database in the product's data folder; empty when that folder is unknown.
    static std::wstring DatabasePath();
    // SQLite's code; SQLITE_OK with the rows read, newest first (none when the file has no
    // table yet).
    int Read(const std::wstring& file, int limit, std::vector<HistoryRow>* rows);
    std::wstring Error() const;

private:
    bool HasTable();

    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pStmt = nullptr;
};
