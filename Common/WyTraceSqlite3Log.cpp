// WyTraceSqlite3Log.cpp: CWyTraceSqlite3Log. The table and statement texts are those the
// suite's other programs read and write: keep them to the character (tab runs and the
// "INTERGER" spelling, which SQLite gives integer affinity, included).
#include "Common/WyTraceSqlite3Log.h"

#include <shlobj.h>
#include <sqlite3.h>

#include "CritSecLock.h"
#include "FinalPath.h"
#include "UniqueHandle.h"
#include "Common/SqliteMemory.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "Common/WyLog.h"

namespace {

#define WY_TABS19 L"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
const wchar_t kCreateTable[] =
    L"CREATE TABLE IF NOT EXISTS CleanHistory(" WY_TABS19
    L"IdofIndex   INTEGER PRIMARY KEY AUTOINCREMENT," WY_TABS19
    L"Type\t    TEXT," WY_TABS19
    L"Path\t\tTEXT," WY_TABS19
    L"FileSize\tINTERGER," WY_TABS19
    L"Version\t\tINTERGER," WY_TABS19
    L"Time\t\tNUMERIC" WY_TABS19 L");";
#undef WY_TABS19
const wchar_t kInsert[] =
    L"INSERT INTO CleanHistory (Type,Path,FileSize,Version,Time) VALUES "
    L"(?,?,?,?,date('now'))";
const int kInsertBytes = static_cast<int>(sizeof(kInsert) - sizeof(wchar_t));
const char kPurge[] = "DELETE FROM CleanHistory WHERE date('now','-4 day') > Time";
const char kBegin[] = "BEGIN TRANSACTION";
const char kCommit[] = "COMMIT TRANSACTION";
// Deleted rows are overwritten in the file, not only unlinked from its pages.
const char kSecureDelete[] = "PRAGMA secure_delete=ON";
// Whether an index of the table begins with its Time column (one a reader made counts too).
const char kTimeIndexed[] =
    "SELECT count(*) FROM sqlite_master m, pragma_index_info(m.name) i WHERE m.type='index' "
    "AND m.tbl_name='CleanHistory' AND i.seqno=0 AND i.name='Time' COLLATE NOCASE";
const char kIndexTime[] = "CREATE INDEX IF NOT EXISTS CleanHistoryTime ON CleanHistory(Time)";
const char kVacuum[] = "VACUUM";

const wchar_t kDataFile[] = L"\\Halvorn\\Sweepkit\\Tracecleanlist.dat";
const size_t kMaxPathChars = MAX_PATH - 1;
// A viewer or another program reading the file at our commit holds it for moments only.
const int kBusyTimeoutMs = 10000;
const wchar_t kOpenFunction[] = L"CWyTraceSqlite3Log::Open";

int Exec16(sqlite3* db, const wchar_t* sql) {
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare16_v2(db, sql, -1, &stmt, nullptr);
    if (code != SQLITE_OK) return code;
    code = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// The file's folder and its parents; nothing else makes the product's folder on a new machine.
void CreateFolderOf(const std::wstring& file) {
    const size_t slash = file.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash == 0) return;
    const std::wstring folder = file.substr(0, slash);
    if (auto create = WyCommonLib::WyNvCreateDirFn()) {
        create(folder.c_str());
    } else {
        ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    }
}

// TRUE when the file SQLite opened is the one the name gives, not one a link leads to; checked
// on SQLite's own handle, the one every row goes through.
bool IsDatabaseItself(sqlite3* db, const std::wstring& file) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_WIN32_GET_HANDLE, &handle) != SQLITE_OK ||
        handle == INVALID_HANDLE_VALUE || !handle)
        return false;
    return WyFinalPath::FileIsItself(handle, file) != FALSE;
}

}  // namespace

CWyTraceSqlite3Log::CWyTraceSqlite3Log() : CWyTraceSqlite3Log(std::wstring()) {}

CWyTraceSqlite3Log::CWyTraceSqlite3Log(const std::wstring& file)
    : m_bOpened(false),
      m_pDb(nullptr),
      m_pInsert(nullptr),
      m_dwVersion(0),
      m_nBatchRows(0),
      m_dwBatchStart(0),
      m_strFile(file) {
    ::InitializeCriticalSection(&m_cs);
}

CWyTraceSqlite3Log::~CWyTraceSqlite3Log() {
    Close();
    ::DeleteCriticalSection(&m_cs);
}

std::wstring CWyTraceSqlite3Log::MachineDatabasePath() {
    wchar_t common[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, common, CSIDL_COMMON_APPDATA, FALSE) || !common[0]) {
        return std::wstring();
    }
    return std::wstring(common) + kDataFile;
}

bool CWyTraceSqlite3Log::Open() {
    CCritSecLock lock(m_cs);
    m_bOpened = true;  // set first: a failed open is not retried before Close
    try {
        const std::wstring file = m_strFile.empty() ? MachineDatabasePath() : m_strFile;
        // An empty name would open a temporary database, a cut one another file.
        if (file.empty() || file.size() > kMaxPathChars) return false;
        auto version = WyCommonLib::WyGetSweepkitBuildVersionFn();
        m_dwVersion = version ? version() : 0;
        CreateFolderOf(file);
        return OpenConnection(file);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CWyTraceSqlite3Log::OpenConnection(const std::wstring& file) {
    WySqliteMemory::PrepareSqlite();
    // SQLite writes and deletes the journal by name: a link there would lead it to another file.
    if (!WyFinalPath::IsAbsentOrFileItself(file + L"-journal") ||
        !WyFinalPath::EnsureFileItself(file))
        return false;
    int code = sqlite3_open16(file.c_str(), &m_pDb);
    WY_LOG_TRACE(kOpenFunction, L"Open trace clean history db, nRet : %d", code);
    if (code == SQLITE_OK && !IsDatabaseItself(m_pDb, file)) {
        WY_LOG_TRACE(kOpenFunction, L"Trace clean history db is a link, left alone");
        code = SQLITE_CANTOPEN;
    }
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(m_pDb, kBusyTimeoutMs);
        code = Exec16(m_pDb, kCreateTable);
        WY_LOG_TRACE(kOpenFunction, L"Create trace clean table, nRet : %d", code);
    }
    if (code != SQLITE_OK) {
        sqlite3_close(m_pDb);  // a failed open leaves a handle to free
        m_pDb = nullptr;
        return false;
    }
    sqlite3_exec(m_pDb, kSecureDelete, nullptr, nullptr, nullptr);
    if (IndexTime()) {
        // A file that builds without secure_delete wrote: what their purges and page splits left
        // in free space goes once, with the rows already due.
        sqlite3_exec(m_pDb, kPurge, nullptr, nullptr, nullptr);
        sqlite3_exec(m_pDb, kVacuum, nullptr, nullptr, nullptr);
    }
    BeginBatch();
    code = sqlite3_exec(m_pDb, kPurge, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        // Old rows stay this time; the clean is recorded all the same.
        WY_LOG_TRACE(kOpenFunction, L"Purge trace clean history, nRet : %d", code);
    }
    return true;
}

bool CWyTraceSqlite3Log::IndexTime() {
    sqlite3_stmt* query = nullptr;
    bool indexed = false;
    if (sqlite3_prepare_v2(m_pDb, kTimeIndexed, -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
        indexed = sqlite3_column_int(query, 0) > 0;
    sqlite3_finalize(query);
    if (indexed) return false;
    const int code = sqlite3_exec(m_pDb, kIndexTime, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        // The purge reads the whole table then, as it did before.
        WY_LOG_TRACE(kOpenFunction, L"Index trace clean history, nRet : %d", code);
        return false;
    }
    return true;
}

void CWyTraceSqlite3Log::BeginBatch() {
    sqlite3_exec(m_pDb, kBegin, nullptr, nullptr, nullptr);
    m_nBatchRows = 0;
    m_dwBatchStart = ::GetTickCount();
}

void CWyTraceSqlite3Log::CommitBatch() {
    const int code = sqlite3_exec(m_pDb, kCommit, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        // Still one transaction: tried again a batch later, at the end of the clean at the latest.
        WY_LOG_TRACE(L"CWyTraceSqlite3Log::CommitBatch", L"Commit trace clean history, nRet : %d",
                     code);
        m_nBatchRows = 0;
        m_dwBatchStart = ::GetTickCount();
        return;
    }
    BeginBatch();
}

BOOL CWyTraceSqlite3Log::AddCleanRecord(const std::string& type, const std::wstring& path,
                                        long long fileSize) {
    CCritSecLock lock(m_cs);
    if (!m_bOpened && !Open()) return FALSE;
    if (!m_pDb) return FALSE;
    // Prepared once a clean: a clean adds a row for every trace it handles.
    if (!m_pInsert &&
        sqlite3_prepare16_v2(m_pDb, kInsert, kInsertBytes, &m_pInsert, nullptr) != SQLITE_OK) {
        m_pInsert = nullptr;
        return FALSE;
    }
    // The texts outlive the step: no copies.
    sqlite3_bind_text(m_pInsert, 1, type.c_str(), static_cast<int>(type.size()), SQLITE_STATIC);
    sqlite3_bind_text16(m_pInsert, 2, path.c_str(),
                        static_cast<int>(path.size() * sizeof(wchar_t)), SQLITE_STATIC);
    sqlite3_bind_int64(m_pInsert, 3, fileSize);
    sqlite3_bind_int(m_pInsert, 4, static_cast<int>(m_dwVersion));
    const int code = sqlite3_step(m_pInsert);
    sqlite3_reset(m_pInsert);
    sqlite3_clear_bindings(m_pInsert);
    if (code != SQLITE_DONE) return FALSE;
    if (++m_nBatchRows >= kBatchRows || ::GetTickCount() - m_dwBatchStart >= kBatchMs)
        CommitBatch();
    return TRUE;
}

bool CWyTraceSqlite3Log::Close() {
    CCritSecLock lock(m_cs);
    if (m_pDb) {
        sqlite3_finalize(m_pInsert);  // a statement left would keep the file open
        m_pInsert = nullptr;
        sqlite3_close(m_pDb);  // an open transaction rolls back
        m_pDb = nullptr;
    }
    m_bOpened = false;
    return true;
}

void CWyTraceSqlite3Log::CommitAndClose() {
    CCritSecLock lock(m_cs);
    if (m_pDb) {
        const int code = sqlite3_exec(m_pDb, kCommit, nullptr, nullptr, nullptr);
        // The close then rolls the clean's rows back: say so rather than lose them unseen.
        if (code != SQLITE_OK) {
            WY_LOG_TRACE(L"CWyTraceSqlite3Log::CommitAndClose",
                         L"Commit trace clean history, nRet : %d", code);
        }
    }
    Close();
}
