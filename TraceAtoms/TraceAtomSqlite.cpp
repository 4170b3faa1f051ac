// TraceAtomSqlite.cpp: CTraceAtomSqlite, the "sqlite" atom: tables of SQLite databases found by
// the file walk. Table names reach SQL only bound as a parameter or as a quoted identifier.
#include "TraceAtoms/TraceAtomSqlite.h"

#include <tinyxml2.h>

#include <new>

#include "CritSecLock.h"
#include "Common/DataBaseOpt.h"
#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "FinalPath.h"
#include "TraceAtoms/TraceText.h"
#include "WyTraceVocabulary.h"

namespace {

const int kScanBusyMs = 20;        // a database in use is passed over by the scan
const DWORD kCleanBusyMs = 30000;  // the clean waits this long for a lock in all
const DWORD kBusyStepMs = 20;
const DWORD kWorkChars = MAX_PATH;
const wchar_t kSkipListName[] = L"\\tracelist.drt";
// The files SQLite opens by name beside a database it writes to: the rollback journal, and in
// WAL mode the log and its shared-memory index.
const wchar_t* const kSideFileSuffixes[] = {L"-journal", L"-wal", L"-shm"};
const wchar_t kTableExists[] =
    L"SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1";

std::wstring WithoutLongPrefix(const std::wstring& path) {
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
    return path;
}

// A file reached through a link (a Unix symbolic link shows as a plain file under Wine): the
// system's final name of the opened file differs from the path.
BOOL IsLinkedFile(const std::wstring& path, const std::wstring& working) {
    UniqueFile file(::CreateFileW(working.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                  nullptr));
    if (!file) return FALSE;  // SQLite will not open it either
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(file.get(), &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return TRUE;
    }
    std::wstring final(32768, L'\0');
    const DWORD chars = ::GetFinalPathNameByHandleW(file.get(), &final[0],
                                                    static_cast<DWORD>(final.size()), 0);
    if (chars == 0 || chars >= final.size()) return FALSE;
    final.resize(chars);
    final = WithoutLongPrefix(final);
    if (_wcsicmp(final.c_str(), WithoutLongPrefix(path).c_str()) == 0) return FALSE;
    // A short (8.3) name in the path is no link: compare its long form too.
    std::wstring longName(32768, L'\0');
    const DWORD longChars = ::GetLongPathNameW(working.c_str(), &longName[0],
                                               static_cast<DWORD>(longName.size()));
    if (longChars == 0 || longChars >= longName.size()) return TRUE;
    longName.resize(longChars);
    return _wcsicmp(final.c_str(), WithoutLongPrefix(longName).c_str()) != 0;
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
        if (IsInSkipList(path) || IsLinkedFile(path, LongPathForm(path))) return;
        if (HasRows(path)) MakeTrace(path);
    } catch (const std::bad_alloc&) {
        // Not offered.
    }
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
    CTraceDataPtr trace(new (std::nothrow) CTraceData);
    if (!trace) return;
    trace->m_nType = m_nType;
    trace->m_mapString[TraceField::kFilePath] = path;
    trace->m_mapString[TraceField::kTableName] = m_strTableName;
    trace->m_mapNumber[TraceField::kTraceCount] = 1;
    AddTrace(trace.get());
}

BOOL CTraceAtomSqlite::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    try {
        const std::wstring path = trace->m_mapString[TraceField::kFilePath];
        if (IsProgressDue()) SetProgress(path.c_str());
        if (IsLinkedFile(path, LongPathForm(path))) {
            AppendToSkipList(path);  // its rows live outside the rule's reach
        } else {
            EmptyTable(path, trace->m_mapString[TraceField::kTableName]);
        }
        trace->m_bCheck = FALSE;
        trace->m_bCleaned = TRUE;
        unsigned long long& total = m_mapStat[TraceField::kTraceCount];
        const unsigned long long count = trace->m_mapNumber[TraceField::kTraceCount];
        total = total > count ? total - count : 0;
    } catch (const std::bad_alloc&) {
        // Left as it was.
    }
    return FALSE;
}

void CTraceAtomSqlite::EmptyTable(const std::wstring& path, const std::wstring& table) {
    if (!AreSideFilesItself(LongPathForm(path))) {
        AppendToSkipList(path);  // SQLite would write through the link to a file elsewhere
        return;
    }
    CSqlLiteConnection db;
    if (!db.OpenFile(LongPathForm(path), CSqlLiteConnection::kReadWrite)) return;  // not listed
    m_dwBusyStart = 0;
    db.SetBusyHandler(WaitWhileBusy, this);
    // The removed rows must not stay readable in the file's free pages.
    db.ExecuteUpdate(L"PRAGMA secure_delete=ON");
    if (db.ExecuteUpdate(L"DELETE FROM " + CSqlLiteConnection::QuoteIdentifier(table)) == -1 &&
        !IsStoppedNow()) {
        AppendToSkipList(path);
    }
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

void CTraceAtomSqlite::AppendToSkipList(const std::wstring& path) {
    auto append = WyCommonLib::AddSthToFileFn();
    if (!append) return;
    CCritSecLock lock(m_csSkipList);
    wchar_t work[kWorkChars] = {};
    append(work, kWorkChars - 1, path.c_str(), kSkipListName, TRUE);
}
