// DataBaseOpt.cpp: CSqlLiteConnection and CSqlQuery.
#include "Common/DataBaseOpt.h"

#include "Common/SideFileVfs.h"
#include "Common/SqliteMemory.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <new>

namespace {

// SQLite's Windows VFS that takes paths beyond MAX_PATH whole instead of cutting them.
const char kLongPathVfs[] = "win32-longpath";

// UTF-16 to UTF-8; FALSE when the text cannot be converted or no memory can be had.
BOOL WideToUtf8(const std::wstring& text, std::string* out) {
    if (text.empty()) {
        out->clear();
        return TRUE;
    }
    const int length = static_cast<int>(text.size());
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, nullptr, 0,
                                            nullptr, nullptr);
    if (bytes <= 0) return FALSE;
    try {
        std::string converted(static_cast<size_t>(bytes), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, &converted[0], bytes, nullptr,
                              nullptr);
        out->swap(converted);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

int OpenFlags(CSqlLiteConnection::OpenMode mode) {
    switch (mode) {
    case CSqlLiteConnection::kReadOnly: return SQLITE_OPEN_READONLY;
    case CSqlLiteConnection::kReadWrite: return SQLITE_OPEN_READWRITE;
    default: return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CSqlQuery

CSqlQuery::CSqlQuery() : CSqlQuery(nullptr, nullptr, TRUE, FALSE) {}

CSqlQuery::CSqlQuery(sqlite3* db, sqlite3_stmt* stmt, BOOL eof, BOOL own)
    : m_pDb(db),
      m_pStmt(stmt),
      m_bEof(eof),
      m_nColumns(stmt ? sqlite3_column_count(stmt) : 0),
      m_bOwn(own) {}

CSqlQuery::~CSqlQuery() { Finalize(); }

CSqlQuery& CSqlQuery::operator=(CSqlQuery&& other) noexcept {
    if (this == &other) return *this;
    Finalize();
    m_pDb = other.m_pDb;
    m_pStmt = other.m_pStmt;
    m_bEof = other.m_bEof;
    m_nColumns = other.m_nColumns;
    m_bOwn = other.m_bOwn;
    m_bFailed = other.m_bFailed;
    other.m_pStmt = nullptr;
    other.m_bEof = TRUE;
    other.m_nColumns = 0;
    other.m_bOwn = FALSE;
    return *this;
}

void CSqlQuery::Finalize() {
    if (m_pStmt && m_bOwn) sqlite3_finalize(m_pStmt);
    m_pStmt = nullptr;
    m_bEof = TRUE;
}

BOOL CSqlQuery::NextRow() {
    if (!m_pStmt || m_bEof) return FALSE;
    const int code = sqlite3_step(m_pStmt);
    m_bEof = code != SQLITE_ROW;
    m_bFailed = code != SQLITE_ROW && code != SQLITE_DONE;
    return !m_bEof;
}

std::wstring CSqlQuery::GetString(int column) const {
    if (!m_pStmt || m_bEof || column < 0 || column >= m_nColumns) return std::wstring();
    const void* text = sqlite3_column_text16(m_pStmt, column);
    if (!text) return std::wstring();
    const int bytes = sqlite3_column_bytes16(m_pStmt, column);
    try {
        return std::wstring(static_cast<const wchar_t*>(text), static_cast<size_t>(bytes) / 2);
    } catch (const std::bad_alloc&) {
        return std::wstring();
    }
}

long long CSqlQuery::GetInt64(int column) const {
    if (!m_pStmt || m_bEof || column < 0 || column >= m_nColumns) return 0;
    return sqlite3_column_int64(m_pStmt, column);
}

// ---------------------------------------------------------------------------------------------
// CSqlLiteConnection

CSqlLiteConnection::CSqlLiteConnection()
    : m_pDb(nullptr), m_nBusyTimeout(30000), m_nLastResult(SQLITE_OK) {}

CSqlLiteConnection::~CSqlLiteConnection() {
    // A statement still live would keep the file open: let SQLite close it with the last one.
    if (Close() != SQLITE_OK && m_pDb) sqlite3_close_v2(m_pDb);
}

BOOL CSqlLiteConnection::AfterOpen(int code) {
    if (m_pDb) sqlite3_busy_timeout(m_pDb, m_nBusyTimeout);
    m_nLastResult = code;
    return code == SQLITE_OK;
}

BOOL CSqlLiteConnection::OpenDatabase(const std::wstring& path) {
    Close();
    WySqliteMemory::PrepareSqlite();
    return AfterOpen(sqlite3_open16(path.c_str(), &m_pDb));
}

BOOL CSqlLiteConnection::OpenFile(const std::wstring& path, OpenMode mode, bool checkSideFiles) {
    Close();
    WySqliteMemory::PrepareSqlite();
    const char* vfs = checkSideFiles ? CSideFileVfs::Name() : kLongPathVfs;
    if (!vfs) {
        m_nLastResult = SQLITE_CANTOPEN;
        return FALSE;
    }
    std::string utf8;
    if (path.empty() || !WideToUtf8(path, &utf8)) {
        m_nLastResult = SQLITE_CANTOPEN;
        return FALSE;
    }
    return AfterOpen(sqlite3_open_v2(utf8.c_str(), &m_pDb, OpenFlags(mode), vfs));
}

HANDLE CSqlLiteConnection::FileHandle() const {
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!m_pDb ||
        sqlite3_file_control(m_pDb, "main", SQLITE_FCNTL_WIN32_GET_HANDLE, &file) != SQLITE_OK ||
        !file)
        return INVALID_HANDLE_VALUE;
    return file;
}

void CSqlLiteConnection::SetBusyTimeout(int milliseconds) {
    m_nBusyTimeout = milliseconds;
    if (m_pDb) sqlite3_busy_timeout(m_pDb, milliseconds);
}

void CSqlLiteConnection::SetBusyHandler(int (*handler)(void*, int), void* context) {
    if (m_pDb) m_nLastResult = sqlite3_busy_handler(m_pDb, handler, context);
}

int CSqlLiteConnection::ExecuteUpdate(const std::wstring& sql) {
    if (!m_pDb) return -1;
    std::string utf8;
    if (!WideToUtf8(sql, &utf8)) {
        m_nLastResult = SQLITE_NOMEM;
        return -1;
    }
    m_nLastResult = sqlite3_exec(m_pDb, utf8.c_str(), nullptr, nullptr, nullptr);
    return m_nLastResult == SQLITE_OK ? sqlite3_changes(m_pDb) : -1;
}

sqlite3_stmt* CSqlLiteConnection::PrepareStatement(const std::wstring& sql) {
    if (!m_pDb) {
        m_nLastResult = SQLITE_OK;
        return nullptr;
    }
    sqlite3_stmt* stmt = nullptr;
    m_nLastResult = sqlite3_prepare16_v2(m_pDb, sql.c_str(), -1, &stmt, nullptr);
    return m_nLastResult == SQLITE_OK ? stmt : nullptr;
}

BOOL CSqlLiteConnection::ExecuteQuery(const std::wstring& sql, CSqlQuery& query,
                                      const wchar_t* textParam) {
    sqlite3_stmt* stmt = PrepareStatement(sql);
    if (!stmt) return FALSE;
    if (textParam) {
        m_nLastResult = sqlite3_bind_text16(stmt, 1, textParam, -1, SQLITE_TRANSIENT);
        if (m_nLastResult != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return FALSE;
        }
    }
    const int step = sqlite3_step(stmt);
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        m_nLastResult = sqlite3_finalize(stmt);
        return FALSE;
    }
    query = CSqlQuery(m_pDb, stmt, step == SQLITE_DONE, TRUE);
    m_nLastResult = step;
    return TRUE;
}

int CSqlLiteConnection::ExecuteScalar(const std::wstring& sql, const wchar_t* textParam) {
    CSqlQuery query;
    if (!ExecuteQuery(sql, query, textParam) || query.Eof() || query.ColumnCount() < 1) {
        return -1;
    }
    return static_cast<int>(wcstol(query.GetString(0).c_str(), nullptr, 10));
}

int CSqlLiteConnection::Close() {
    if (!m_pDb) return SQLITE_OK;
    const int code = sqlite3_close(m_pDb);
    if (code == SQLITE_OK) m_pDb = nullptr;  // a refused close keeps the handle to try again
    m_nLastResult = code;
    return code;
}

std::wstring CSqlLiteConnection::QuoteIdentifier(const std::wstring& name) {
    std::wstring quoted = L"\"";
    for (wchar_t c : name) {
        if (c == L'"') quoted += L'"';
        quoted += c;
    }
    return quoted + L"\"";
}
