// TraceAtomSqlite.cpp: CTraceAtomSqlite, the "sqlite" atom: tables of SQLite databases found by
// the file walk. Table names reach SQL only bound as a parameter or as a quoted identifier.
#include "TraceAtoms/TraceAtomSqlite.h"

#include <tinyxml2.h>

#include <new>

#include "Common/DataBaseOpt.h"
#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "FinalPath.h"
#include "Common/WyLog.h"
#include "TraceAtoms/AccessTimeKeeper.h"
#include "TraceAtoms/CountedTrace.h"
#include "TraceAtoms/FileIdentity.h"
#include "TraceAtoms/TraceText.h"
#include "WyTraceVocabulary.h"

namespace {

const int kScanBusyMs = 20;        // a database in use is passed over by the scan
const DWORD kCleanBusyMs = 30000;  // the clean waits this long for a lock in all
const DWORD kBusyStepMs = 20;
// The files SQLite opens by name beside a database it writes to: the rollback journal, and in
// WAL mode the log and its shared-memory index.
const wchar_t* const kSideFileSuffixes[] = {L"-journal", L"-wal", L"-shm"};
const wchar_t kTableExists[] =
    L"SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1";
// What a clean that could not empty a table says of it.
const wchar_t kInUse[] = L"in use";
const wchar_t kNotRemoved[] = L"not removed";
const wchar_t kMoved[] = L"moved since the scan";
const wchar_t kChanged[] = L"changed since the scan";
const int kSqliteBusy = 5;    // SQLITE_BUSY: another connection holds the lock
const int kSqliteLocked = 6;  // SQLITE_LOCKED
const wchar_t kLogSource[] = L"TraceAtoms/TraceAtomSqlite";
// FNV-1a, 64 bits: the hash of a table's row ids.
const unsigned long long kFnvOffset = 14695981039346656037ULL;
const unsigned long long kFnvPrime = 1099511628211ULL;

BOOL IsBusyCode(int code) {
    const int primary = code & 0xFF;  // an extended code keeps its primary one in the low byte
    return primary == kSqliteBusy || primary == kSqliteLocked;
}

std::wstring Text(const CTraceData& trace, const wchar_t* key) {
    auto found = trace.m_mapString.find(key);
    return found == trace.m_mapString.end() ? std::wstring() : found->second;
}

// TRUE when each file SQLite writes beside the database (working: its path as opened) is absent
// or a file of its own.
BOOL AreSideFilesItself(const std::wstring& working) {
    for (const wchar_t* suffix : kSideFileSuffixes) {
        if (!WyFinalPath::IsAbsentOrFileItself(working + suffix)) return FALSE;
    }
    return TRUE;
}

}  // namespace

CTraceAtomSqlite::CTraceAtomSqlite() : m_dwBusyStart(0) { m_nType = TRACE_SQLITE; }

CTraceAtomSqlite::~CTraceAtomSqlite() {}

BOOL CTraceAtomSqlite::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    if (!CTraceAtomFile::Parse(itemName, atom)) return FALSE;
    const char* table = atom->Attribute("tablename");
    return table && *table && Utf8ToWide(table, &m_strTableName);
}

void CTraceAtomSqlite::OnFileFound(const std::wstring& path, unsigned long long) {
    if (!m_pCallBack) return;
    if (IsProgressDue()) SetProgress(path.c_str());
    try {
        if (IsPassedOver(path) || IsLinkedDatabase(path)) return;
        const CAccessTimeKeeper keeper(path);  // reading is no use of the user's
        TableSeen seen;
        if (HasRows(path, &seen)) {
            MakeTrace(path, seen);
        } else if (IsHeldByAnother(path)) {
            CountNotOffered(TraceField::kInUse);  // the host says so instead of nothing
        }
    } catch (const std::bad_alloc&) {
        // Not offered.
    }
}

BOOL CTraceAtomSqlite::IsLinkedDatabase(const std::wstring& path) const {
    UniqueFile file(WyFinalPath::OpenNoFollow(LongPathForm(path), FILE_READ_ATTRIBUTES,
                                              OPEN_EXISTING));
    if (!file) return FALSE;  // SQLite will not open it either
    // SQLite follows a Windows link, which is opened here as itself.
    return WyFinalPath::IsLinkOrUnknown(file.get()) || !IsListedFileItself(file.get(), path);
}

BOOL CTraceAtomSqlite::HasRows(const std::wstring& path, TableSeen* seen) const {
    CSqlLiteConnection db;
    db.SetBusyTimeout(kScanBusyMs);
    if (!db.OpenFile(LongPathForm(path), CSqlLiteConnection::kReadOnly)) return FALSE;
    if (db.ExecuteScalar(kTableExists, m_strTableName.c_str()) <= 0) return FALSE;
    seen->place = WyFinalPath::Of(db.FileHandle());
    long long count = 0;
    return !seen->place.empty() && ReadRows(db, m_strTableName, &seen->rows, &count) && count > 0;
}

BOOL CTraceAtomSqlite::ReadRows(CSqlLiteConnection& db, const std::wstring& table,
                                std::wstring* rows, long long* count) {
    const std::wstring name = CSqlLiteConnection::QuoteIdentifier(table);
    CSqlQuery query;
    if (!db.ExecuteQuery(L"SELECT rowid FROM " + name, query)) {
        // A table without row ids: its number of rows is what there is to go by.
        *count = db.ExecuteScalar(L"SELECT count(*) FROM " + name);
        if (*count < 0) return FALSE;
        *rows = L"rows:" + std::to_wstring(*count);
        return TRUE;
    }
    unsigned long long hash = kFnvOffset;
    *count = 0;
    for (; !query.Eof(); query.NextRow(), ++*count) {
        unsigned long long id = static_cast<unsigned long long>(query.GetInt64(0));
        for (int byte = 0; byte < 8; ++byte, id >>= 8) hash = (hash ^ (id & 0xFF)) * kFnvPrime;
    }
    const BOOL complete = !query.Failed();
    query.Finalize();  // before the connection closes, or the file stays read-locked
    *rows = L"rows:" + std::to_wstring(*count) + L":" + FileTimeText(hash);
    return complete;
}

void CTraceAtomSqlite::MakeTrace(const std::wstring& path, const TableSeen& seen) {
    CTraceData* trace = NewCountedTrace(m_nType, {{TraceField::kFilePath, path},
                                                  {TraceField::kTableName, m_strTableName},
                                                  {TraceField::kScanPlace, seen.place},
                                                  {TraceField::kDataHash, seen.rows}});
    if (trace) AddTrace(trace);
}

BOOL CTraceAtomSqlite::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    try {
        const std::wstring path = trace->m_mapString[TraceField::kFilePath];
        if (IsProgressDue()) SetProgress(path.c_str());
        const wchar_t* left = kNotRemoved;
        // A trace made by a scan is checked through SQLite's own handle (EmptyTable); one
        // without the place a scan saw is judged by the rule's folder.
        if (Text(*trace, TraceField::kScanPlace).empty() && IsLinkedDatabase(path)) {
            AddToSkipList(path);  // its rows live outside the rule's reach
        } else {
            left = EmptyTable(*trace);
        }
        if (left) {
            LeaveInPlace(trace, left);
        } else {
            MarkCountedTraceCleaned(trace, &m_mapStat);
        }
    } catch (const std::bad_alloc&) {
        // Left as it was.
    }
    return FALSE;
}

const wchar_t* CTraceAtomSqlite::EmptyTable(const CTraceData& trace) {
    const std::wstring path = Text(trace, TraceField::kFilePath);
    const std::wstring table = Text(trace, TraceField::kTableName);
    if (!AreSideFilesItself(LongPathForm(path))) {
        AddToSkipList(path);  // SQLite would write through the link to a file elsewhere
        return kNotRemoved;
    }
    CSqlLiteConnection db;
    if (!db.OpenFile(LongPathForm(path), CSqlLiteConnection::kReadWrite, true)) {
        return IsBusyCode(db.LastResult()) ? kInUse : kNotRemoved;  // not listed
    }
    m_dwBusyStart = 0;
    db.SetBusyHandler(WaitWhileBusy, this);
    // The removed rows must not stay readable in the file's free pages.
    db.ExecuteUpdate(L"PRAGMA secure_delete=ON");
    const wchar_t* moved = nullptr;
    if (BeginOnScannedTable(db, trace, &moved) &&
        db.ExecuteUpdate(L"DELETE FROM " + CSqlLiteConnection::QuoteIdentifier(table)) != -1 &&
        db.ExecuteUpdate(L"COMMIT") != -1)
        return nullptr;
    if (moved) return moved;
    const int failed = db.LastResult();
    db.ExecuteUpdate(L"ROLLBACK");
    if (!IsStoppedNow()) AddToSkipList(path);
    return IsBusyCode(failed) ? kInUse : kNotRemoved;
}

BOOL CTraceAtomSqlite::BeginOnScannedTable(CSqlLiteConnection& db, const CTraceData& trace,
                                           const wchar_t** moved) {
    // Where SQLite's own handle places the file: a folder swapped for a link since the scan
    // leads to another database, whatever its name.
    const std::wstring place = Text(trace, TraceField::kScanPlace);
    const std::wstring now = WyFinalPath::Of(db.FileHandle());
    if (place.empty() || now.empty() || !WyFinalPath::IsSame(now, place)) {
        *moved = kMoved;
        return FALSE;
    }
    // The rows are read again under the write lock: none can change between the look and the
    // DELETE.
    if (db.ExecuteUpdate(L"BEGIN IMMEDIATE") == -1) return FALSE;
    std::wstring rows;
    long long count = 0;
    if (!ReadRows(db, Text(trace, TraceField::kTableName), &rows, &count) ||
        rows != Text(trace, TraceField::kDataHash)) {
        db.ExecuteUpdate(L"ROLLBACK");
        *moved = kChanged;
        return FALSE;
    }
    return TRUE;
}

BOOL CTraceAtomSqlite::IsHeldByAnother(const std::wstring& path) const {
    CSqlLiteConnection db;
    db.SetBusyTimeout(kScanBusyMs);
    if (db.OpenFile(LongPathForm(path), CSqlLiteConnection::kReadOnly))
        db.ExecuteScalar(L"SELECT count(*) FROM sqlite_master");
    return IsBusyCode(db.LastResult());
}

void CTraceAtomSqlite::LeaveInPlace(CTraceData* trace, const wchar_t* reason) {
    if (reason == kMoved || reason == kChanged)
        LogTrace(kLogSource, __LINE__, L"CTraceAtomSqlite::CleanTrace", L"left %s | %s: %s",
                 Text(*trace, TraceField::kFilePath).c_str(),
                 Text(*trace, TraceField::kTableName).c_str(), reason);
    trace->m_mapString[TraceField::kLeftReason] = reason;
    trace->m_bCheck = FALSE;
    trace->m_bCleaned = TRUE;
    m_bRecordClean = FALSE;
}

BOOL CTraceAtomSqlite::IsStoppedNow() { return m_pCallBack && m_pCallBack->IsStopped(); }

int CTraceAtomSqlite::WaitWhileBusy(void* context, int count) {
    CTraceAtomSqlite* atom = static_cast<CTraceAtomSqlite*>(context);
    const DWORD now = ::GetTickCount();
    if (count == 0) atom->m_dwBusyStart = now;
    if (atom->IsStoppedNow() || now - atom->m_dwBusyStart >= kCleanBusyMs) return 0;
    ::Sleep(kBusyStepMs);
    return 1;
}
