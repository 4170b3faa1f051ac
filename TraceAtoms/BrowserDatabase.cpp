// BrowserDatabase.cpp: CBrowserDatabase and CBrowserStatement.
#include "TraceAtoms/BrowserDatabase.h"

#include <sqlite3.h>

#include <ctype.h>
#include <string.h>

#include <new>
#include <string>

#include "Common/SqliteMemory.h"
#include "FinalPath.h"
#include "UniqueHandle.h"

namespace {

// SQLite's Windows VFS that takes paths beyond MAX_PATH whole.
const char kLongPathVfs[] = "win32-longpath";
const int kReadBusyMs = 20;  // a database another program holds is in use, not waited for
const DWORD kHeaderBytes = 100;
const int kJournalFormatOffset = 18;  // write and read versions: 1 rollback, 2 WAL
// Names SQLite opens by itself beside a database it writes to.
const wchar_t* const kSideFileSuffixes[] = {L"-journal", L"-wal", L"-shm"};

bool ToUtf8(const std::wstring& text, std::string* out) {
    if (text.empty()) return false;
    const int length = static_cast<int>(text.size());
    const int bytes = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.c_str(), length,
                                            nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    try {
        out->assign(static_cast<size_t>(bytes), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.c_str(), length, &(*out)[0], bytes,
                          nullptr, nullptr);
    return true;
}

// SQLite's lock bytes: a connection that holds the database exclusively (as a running browser
// does) has a write lock on the shared range, where every reader takes a read lock.
const DWORD kSharedFirst = 0x40000000 + 2;
const DWORD kSharedSize = 510;

// TRUE when another connection holds the database exclusively. The read lock taken to tell is
// let go at once.
bool IsLockedByAnother(HANDLE file) {
    OVERLAPPED at = {};
    at.Offset = kSharedFirst;
    if (::LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, kSharedSize, 0, &at)) {
        ::UnlockFileEx(file, 0, kSharedSize, 0, &at);
        return false;
    }
    return ::GetLastError() == ERROR_LOCK_VIOLATION;
}

// The URI that opens a database file read-only as immutable, its path percent-encoded.
std::string ImmutableUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    if (path.compare(0, 2, "\\\\") != 0) uri += "/";
    for (unsigned char c : path) {
        if (c == '\\') {
            uri += '/';
        } else if (isalnum(c) || strchr("/:._~-", c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

bool AreSideFilesItself(const std::wstring& path) {
    for (const wchar_t* suffix : kSideFileSuffixes) {
        if (!WyFinalPath::IsAbsentOrFileItself(path + suffix)) return false;
    }
    return true;
}

}  // namespace

CBrowserDatabase::CBrowserDatabase() : m_pDb(nullptr), m_nLastCode(SQLITE_OK) {}

CBrowserDatabase::~CBrowserDatabase() { Close(); }

void CBrowserDatabase::Close() {
    if (!m_pDb) return;
    // A statement still live would keep the file open: SQLite then closes with the last one.
    sqlite3_close_v2(m_pDb);
    m_pDb = nullptr;
}

CBrowserDatabase::Result CBrowserDatabase::ResultOf(int code) {
    switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return Result::kOk;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Result::kInUse;
    case SQLITE_CANTOPEN: return Result::kMissing;
    default: return Result::kFailed;
    }
}

CBrowserDatabase::Result CBrowserDatabase::OpenToRead(const std::wstring& path,
                                                      const std::wstring& expectedFinal) {
    const Result result = Open(path, expectedFinal, false);
    if (result != Result::kOk) return result;
    // The first read takes the lock: a browser that holds the database answers busy.
    if (!Exec("SELECT count(*) FROM sqlite_master")) {
        Close();
        return ResultOf(m_nLastCode);
    }
    return Result::kOk;
}

CBrowserDatabase::Result CBrowserDatabase::OpenToChange(const std::wstring& path,
                                                        const std::wstring& expectedFinal,
                                                        BusyHandler busy, void* context) {
    if (!AreSideFilesItself(path)) return Result::kElsewhere;  // SQLite writes by those names
    const Result result = Open(path, expectedFinal, true);
    if (result != Result::kOk) return result;
    if (busy) sqlite3_busy_handler(m_pDb, busy, context);
    return Result::kOk;
}

CBrowserDatabase::Result CBrowserDatabase::Open(const std::wstring& path,
                                                const std::wstring& expectedFinal, bool change) {
    Close();
    m_strFinal.clear();
    Journal journal = Journal::kUnknown;
    const Result found = ReadJournal(path, &journal, change);
    if (found != Result::kOk) return found;
    std::string utf8;
    if (!ToUtf8(path, &utf8)) return Result::kFailed;
    WySqliteMemory::PrepareSqlite();
    const int flags = change ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    // A database in WAL mode is read as it stands in its file, as one that will not change:
    // SQLite then opens no log and makes no shared-memory file beside it. A browser that quit
    // leaves everything in the file; one that runs holds it, which the lock probe saw.
    const bool immutable = !change && journal == Journal::kWal;
    if (immutable) utf8 = ImmutableUri(utf8);
    m_nLastCode = sqlite3_open_v2(utf8.c_str(), &m_pDb, flags | (immutable ? SQLITE_OPEN_URI : 0),
                                  kLongPathVfs);
    if (m_nLastCode != SQLITE_OK) {
        Close();
        return ResultOf(m_nLastCode) == Result::kInUse ? Result::kInUse : Result::kFailed;
    }
    sqlite3_busy_timeout(m_pDb, kReadBusyMs);
    sqlite3_extended_result_codes(m_pDb, 1);
    if (!IsSqliteHandleAt(expectedFinal)) {
        Close();
        return Result::kElsewhere;
    }
    // To change a WAL database the exclusive locking mode keeps the log's index in memory, so
    // SQLite makes no shared-memory file, as the browser itself does. A rollback journal is left as SQLite
    // leaves it in the normal mode: deleted after each transaction, not kept zeroed.
    if (journal == Journal::kWal && change && !Exec("PRAGMA locking_mode=EXCLUSIVE")) {
        Close();
        return Result::kFailed;
    }
    return Result::kOk;
}

CBrowserDatabase::Result CBrowserDatabase::ReadJournal(const std::wstring& path,
                                                       Journal* journal, bool change) {
    UniqueFile file(WyFinalPath::OpenNoFollow(path, GENERIC_READ, OPEN_EXISTING));
    if (!file) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Result::kMissing;
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? Result::kInUse
                                                                                 : Result::kFailed;
    }
    // A Windows link opened as itself: SQLite would follow it.
    if (WyFinalPath::IsLinkOrUnknown(file.get())) return Result::kElsewhere;
    if (!change && IsLockedByAnother(file.get())) return Result::kInUse;
    unsigned char header[kHeaderBytes] = {};
    DWORD read = 0;
    if (!::ReadFile(file.get(), header, kHeaderBytes, &read, nullptr)) {
        const DWORD error = ::GetLastError();
        return error == ERROR_LOCK_VIOLATION ? Result::kInUse : Result::kFailed;
    }
    *journal = read == kHeaderBytes && header[kJournalFormatOffset] == 2 ? Journal::kWal
               : read == kHeaderBytes                                    ? Journal::kRollback
                                                                         : Journal::kUnknown;
    return Result::kOk;
}

bool CBrowserDatabase::IsSqliteHandleAt(const std::wstring& expectedFinal) {
    // SQLite's own handle: the one it reads and writes through.
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (sqlite3_file_control(m_pDb, "main", SQLITE_FCNTL_WIN32_GET_HANDLE, &handle) != SQLITE_OK ||
        !handle || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    try {
        m_strFinal = WyFinalPath::Of(handle);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return !m_strFinal.empty() && !expectedFinal.empty() &&
           WyFinalPath::IsSame(m_strFinal, expectedFinal);
}

bool CBrowserDatabase::HasTable(const char* table) {
    CBrowserStatement query(*this,
                            "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1");
    std::wstring name;
    for (const char* c = table; *c; ++c) name += static_cast<wchar_t>(*c);
    return query.Ok() && query.Bind(1, name).Step() && query.Int(0) > 0;
}

bool CBrowserDatabase::HasColumns(const char* table, std::initializer_list<const char*> columns) {
    if (!HasTable(table)) return false;
    for (const char* column : columns) {
        const std::string sql = std::string("SELECT \"") + column + "\" FROM \"" + table +
                                "\" LIMIT 0";
        CBrowserStatement probe(*this, sql.c_str());
        if (!probe.Ok()) return false;
    }
    return true;
}

CBrowserDatabase::Result CBrowserDatabase::Begin() {
    // The clean's temporary id tables stay in memory: no temporary file is made.
    if (!Exec("PRAGMA temp_store=MEMORY")) return ResultOf(m_nLastCode);
    if (!Exec("PRAGMA secure_delete=ON")) return ResultOf(m_nLastCode);
    if (!Exec("BEGIN IMMEDIATE")) return ResultOf(m_nLastCode);
    return Result::kOk;
}

bool CBrowserDatabase::Exec(const char* sql) {
    if (!m_pDb) return false;
    m_nLastCode = sqlite3_exec(m_pDb, sql, nullptr, nullptr, nullptr);
    return m_nLastCode == SQLITE_OK;
}

CBrowserDatabase::Result CBrowserDatabase::Commit() {
    if (Exec("COMMIT")) return Result::kOk;
    const int code = m_nLastCode;
    Rollback();
    m_nLastCode = code;
    return ResultOf(code);
}

void CBrowserDatabase::Rollback() {
    if (m_pDb && !sqlite3_get_autocommit(m_pDb)) Exec("ROLLBACK");
}

// ---------------------------------------------------------------------------------------------
// CBrowserStatement

CBrowserStatement::CBrowserStatement(CBrowserDatabase& db, const char* sql)
    : m_pStmt(nullptr), m_nCode(SQLITE_MISUSE), m_bFailed(true) {
    if (!db.Handle()) return;
    m_nCode = sqlite3_prepare_v2(db.Handle(), sql, -1, &m_pStmt, nullptr);
    m_bFailed = m_nCode != SQLITE_OK;
    if (m_bFailed && m_pStmt) {
        sqlite3_finalize(m_pStmt);
        m_pStmt = nullptr;
    }
}

CBrowserStatement::~CBrowserStatement() {
    if (m_pStmt) sqlite3_finalize(m_pStmt);
}

CBrowserStatement& CBrowserStatement::Bind(int index, long long value) {
    if (m_pStmt && sqlite3_bind_int64(m_pStmt, index, value) != SQLITE_OK) m_bFailed = true;
    return *this;
}

CBrowserStatement& CBrowserStatement::Bind(int index, const std::wstring& text) {
    if (m_pStmt &&
        sqlite3_bind_text16(m_pStmt, index, text.c_str(),
                            static_cast<int>(text.size() * sizeof(wchar_t)),
                            SQLITE_TRANSIENT) != SQLITE_OK) {
        m_bFailed = true;
    }
    return *this;
}

bool CBrowserStatement::Step() {
    if (!m_pStmt || m_bFailed) return false;
    m_nCode = sqlite3_step(m_pStmt);
    if (m_nCode == SQLITE_ROW) return true;
    if (m_nCode != SQLITE_DONE) m_bFailed = true;
    return false;
}

bool CBrowserStatement::Run() {
    while (Step()) {
    }
    return !m_bFailed;
}

void CBrowserStatement::Reset() {
    if (!m_pStmt) return;
    sqlite3_reset(m_pStmt);
    sqlite3_clear_bindings(m_pStmt);
    m_bFailed = false;
}

int CBrowserStatement::ColumnCount() const {
    return m_pStmt ? sqlite3_column_count(m_pStmt) : 0;
}

long long CBrowserStatement::Int(int column) const {
    return m_pStmt ? sqlite3_column_int64(m_pStmt, column) : 0;
}

std::wstring CBrowserStatement::Text(int column) const {
    if (!m_pStmt) return std::wstring();
    const void* text = sqlite3_column_text16(m_pStmt, column);
    if (!text) return std::wstring();
    const int bytes = sqlite3_column_bytes16(m_pStmt, column);
    try {
        return std::wstring(static_cast<const wchar_t*>(text), static_cast<size_t>(bytes) / 2);
    } catch (const std::bad_alloc&) {
        return std::wstring();
    }
}
