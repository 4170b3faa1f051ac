// TraceAtomSqlite.cpp: CTraceAtomSqlite, the "sqlite" atom: tables of SQLite databases found by
// the file walk. Table names reach SQL only bound as a parameter or as a quoted identifier.
#include "TraceAtoms/TraceAtomSqlite.h"

#include <tinyxml2.h>

#include <new>

#include "Common/DataBaseOpt.h"
#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "FinalPath.h"
#include "TraceAtoms/AccessTimeKeeper.h"
#include "TraceAtoms/CountedTrace.h"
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
const int kSqliteBusy = 5;    // SQLITE_BUSY: another connection holds the lock
const int kSqliteLocked = 6;  // SQLITE_LOCKED

BOOL IsBusyCode(int code) {
    const int primary = code & 0xFF;  // an extended code keeps its primary one in the low byte
    return primary == kSqliteBusy || primary == kSqliteLocked;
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
        if (HasRows(path)) {
            MakeTrace(path);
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

BOOL CTraceAtomSqlite::HasRows(const std::wstring& path) const {
    CSqlLiteConnection db;
    db.SetBusyTimeout(kScanBusyMs);
    if (!db.OpenFile(LongPathForm(path), CSqlLiteConnection::kReadOnly)) return FALSE;
    if (db.ExecuteScalar(kTableExists, m_strTableName.c_str()) <= 0) return FALSE;
    CSqlQuery rows;
    const BOOL found =
        db.ExecuteQuery(L"SELECT * FROM " + CSqlLiteConnection::QuoteIdentifier(m_strTableName),
                        rows) &&
        !rows.Eof();
    rows.Finalize();  // before the connection closes, or the file stays read-locked
    return found;
}

void CTraceAtomSqlite::MakeTrace(const std::wstring& path) {
    CTraceData* trace = NewCountedTrace(
        m_nType, {{TraceField::kFilePath, path}, {TraceField::kTableName, m_strTableName}});
    if (trace) AddTrace(trace);
}

BOOL CTraceAtomSqlite::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    try {
        const std::wstring path = trace->m_mapString[TraceField::kFilePath];
        if (IsProgressDue()) SetProgress(path.c_str());
        const wchar_t* left = kNotRemoved;
        if (IsLinkedDatabase(path)) {
            AddToSkipList(path);  // its rows live outside the rule's reach
        } else {
            left = EmptyTable(path, trace->m_mapString[TraceField::kTableName]);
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

const wchar_t* CTraceAtomSqlite::EmptyTable(const std::wstring& path, const std::wstring& table) {
    if (!AreSideFilesItself(LongPathForm(path))) {
        AddToSkipList(path);  // SQLite would write through the link to a file elsewhere
        return kNotRemoved;
    }
    CSqlLiteConnection db;
    if (!db.OpenFile(LongPathForm(path), CSqlLiteConnection::kReadWrite)) {
        return IsBusyCode(db.LastResult()) ? kInUse : kNotRemoved;  // not listed
    }
    m_dwBusyStart = 0;
    db.SetBusyHandler(WaitWhileBusy, this);
    // The removed rows must not stay readable in the file's free pages.
    db.ExecuteUpdate(L"PRAGMA secure_delete=ON");
    if (db.ExecuteUpdate(L"DELETE FROM " + CSqlLiteConnection::QuoteIdentifier(table)) != -1)
        return nullptr;
    if (!IsStoppedNow()) AddToSkipList(path);
    return IsBusyCode(db.LastResult()) ? kInUse : kNotRemoved;
}

BOOL CTraceAtomSqlite::IsHeldByAnother(const std::wstring& path) const {
    CSqlLiteConnection db;
    db.SetBusyTimeout(kScanBusyMs);
    if (db.OpenFile(LongPathForm(path), CSqlLiteConnection::kReadOnly))
        db.ExecuteScalar(L"SELECT count(*) FROM sqlite_master");
    return IsBusyCode(db.LastResult());
}

void CTraceAtomSqlite::LeaveInPlace(CTraceData* trace, const wchar_t* reason) {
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
