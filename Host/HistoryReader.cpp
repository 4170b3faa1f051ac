// HistoryReader.cpp: CHistoryReader.
#include "HistoryReader.h"

#include <sqlite3.h>

#include "HostOutput.h"
#include "HostPaths.h"

namespace {

const wchar_t kDatabaseName[] = L"Tracecleanlist.dat";  // in the data folder
const int kBusyTimeoutMs = 5000;  // the engine holds the file only while a clean commits
const char kNewestRows[] =
    "SELECT IdofIndex, Time, Type, Path, FileSize, Version FROM CleanHistory "
    "ORDER BY IdofIndex DESC LIMIT ?1";

std::wstring Column16(sqlite3_stmt* stmt, int column) {
    const void* text = sqlite3_column_text16(stmt, column);
    if (!text) return std::wstring();
    return std::wstring(static_cast<const wchar_t*>(text),
                        static_cast<size_t>(sqlite3_column_bytes16(stmt, column)) / 2);
}

}  // namespace

CHistoryReader::~CHistoryReader() {
    sqlite3_finalize(m_pStmt);
    sqlite3_close(m_pDb);
}

std::wstring CHistoryReader::DatabasePath() {
    return WyHostPaths::DataFile(kDatabaseName);
}

int CHistoryReader::Read(const std::wstring& file, int limit, std::vector<HistoryRow>* rows) {
    int code =
        sqlite3_open_v2(ToUtf8(file).c_str(), &m_pDb, SQLITE_OPEN_READONLY, "win32-longpath");
    if (code != SQLITE_OK) return code;
    sqlite3_busy_timeout(m_pDb, kBusyTimeoutMs);
    code = sqlite3_prepare_v2(m_pDb, kNewestRows, -1, &m_pStmt, nullptr);
    if (code != SQLITE_OK) return HasTable() ? code : SQLITE_OK;
    sqlite3_bind_int(m_pStmt, 1, limit);
    while ((code = sqlite3_step(m_pStmt)) == SQLITE_ROW) {
        HistoryRow row;
        row.id = sqlite3_column_int64(m_pStmt, 0);
        row.time = Column16(m_pStmt, 1);
        row.type = Column16(m_pStmt, 2);
        row.path = Column16(m_pStmt, 3);
        row.size = sqlite3_column_int64(m_pStmt, 4);
        row.version = sqlite3_column_int64(m_pStmt, 5);
        rows->push_back(row);
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

std::wstring CHistoryReader::Error() const {
    return m_pDb ? FromUtf8(sqlite3_errmsg(m_pDb)) : std::wstring(L"out of memory");
}

bool CHistoryReader::HasTable() {
    sqlite3_stmt* stmt = nullptr;
    bool found = true;  // when even the schema cannot be read, report that error
    if (sqlite3_prepare_v2(m_pDb, "SELECT count(*) FROM sqlite_master WHERE name='CleanHistory'",
                           -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        found = sqlite3_column_int(stmt, 0) > 0;
    }
    sqlite3_finalize(stmt);
    return found;
}
