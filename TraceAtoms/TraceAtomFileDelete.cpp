// TraceAtomFileDelete.cpp: the "file" atom's clean: deletes the selected files, never through a
// link, and keeps the machine-wide skip list of those that could not be deleted or were left,
// which later scans pass over.
#include "TraceAtoms/TraceAtomFile.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <winternl.h>

#include <memory>
#include <new>
#include <vector>

#include "CritSecLock.h"
#include "FinalPath.h"
#include "Common/SecurityUtils.h"
#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "Common/WyLog.h"
#include "TraceAtoms/CountedTrace.h"
#include "TraceAtoms/FileIdentity.h"
#include "TraceAtoms/WildcardFolders.h"
#include "TraceMgr/LastCleanTime.h"
#include "WyTraceVocabulary.h"

namespace {

using WyFinalPath::kShareAll;
using WyFinalPath::MarkForDeletion;
using WyFinalPath::PlainForm;

const DWORD kMaxSkipListChars = 0x3FFFFF;       // a longer list is dropped and started anew
const size_t kLongPathChars = 260;              // from here on the "\\?\" form is needed
const wchar_t kSkipListName[] = L"\\tracelist.drt";
const wchar_t kSkipListFolder[] = L"\\HALVORN\\SWEEPKIT";
const wchar_t kIeHistoryItem[] = L"iehistory";
const wchar_t kLogSource[] = L"TraceAtoms/TraceAtomFile";
const wchar_t kReasonChanged[] = L"changed since the scan";
// Deleting through the handle, and clearing and putting back a read-only file's attributes.
const DWORD kDeleteAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
// What a file's basic information takes back; the rest of the bits are the system's.
const DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::wstring SkipListFilePath() {
    wchar_t common[CTraceAtomFile::kPathChars] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, common, CSIDL_COMMON_APPDATA, FALSE)) {
        return std::wstring();
    }
    return std::wstring(common) + kSkipListFolder + kSkipListName;
}

// When the list file was last written (seconds since 1970, UTC); 0 when unknown.
long long SkipListWriteTime() {
    WIN32_FILE_ATTRIBUTE_DATA data;
    const std::wstring file = SkipListFilePath();
    if (file.empty() || !::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data))
        return 0;
    ULARGE_INTEGER ticks;
    ticks.LowPart = data.ftLastWriteTime.dwLowDateTime;
    ticks.HighPart = data.ftLastWriteTime.dwHighDateTime;
    return static_cast<long long>((ticks.QuadPart - 116444736000000000ULL) / 10000000ULL);
}

// Whether something is at a listed path, asked in the "\\?\" form so that a name Windows
// cannot use (a trailing dot or blank) is looked up as itself. An answer other than "not found"
// counts as there.
bool ListedPathExists(const std::wstring& path) {
    std::wstring working = path;
    if (working.compare(0, 4, L"\\\\?\\") != 0)
        working = working.compare(0, 2, L"\\\\") == 0 ? L"\\\\?\\UNC\\" + working.substr(2)
                                                    : L"\\\\?\\" + working;
    if (::GetFileAttributesW(working.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = ::GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

BOOL SetAttributesOf(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO info = {};  // times of zero are left as they are
    info.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof(info));
}

// A read-only file goes once its attributes are cleared; one that still cannot be deleted gets
// them back.
BOOL DeleteClearingAttributes(HANDLE file) {
    FILE_BASIC_INFO info = {};
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof(info))) return FALSE;
    if (!SetAttributesOf(file, FILE_ATTRIBUTE_NORMAL)) return FALSE;
    if (MarkForDeletion(file)) return TRUE;
    SetAttributesOf(file, info.FileAttributes & kSettableAttributes);
    return FALSE;
}

// A URL-cache index of the history folder, which is blanked before it is deleted.
BOOL IsHistoryIndex(const std::wstring& path, const std::wstring& working) {
    const wchar_t* name = working.c_str() + NameStart(working);
    if (wcsncmp(name, L"index.dat", 9) != 0) return FALSE;
    wchar_t history[CTraceAtomFile::kPathChars] = {};
    return ::SHGetSpecialFolderPathW(nullptr, history, CSIDL_HISTORY, FALSE) && history[0] &&
           _wcsnicmp(path.c_str(), history, wcslen(history)) == 0;
}

}  // namespace

BOOL CTraceAtomFile::IsInSkipList(const std::wstring& path) const {
    return !path.empty() && m_setSkipList.count(path) ? TRUE : FALSE;
}

std::unordered_set<std::wstring> CTraceAtomFile::ParseSkipList(const wchar_t* text) {
    return SkipListEntries::Paths(SkipListEntries::Parse(text));
}

void CTraceAtomFile::LoadSkipList() {
    m_setSkipList.clear();
    auto read = WyCommonLib::GetBufFromFileFn();
    if (!read) return;  // without the library the list can be neither read nor judged
    wchar_t work[kPathChars] = {};
    const DWORD length = read(work, kPathChars - 1, nullptr, 0, kSkipListName, TRUE);
    if (length >= 1 && length <= kMaxSkipListChars) {
        std::unique_ptr<wchar_t[]> list(new (std::nothrow) wchar_t[length + 1]());
        if (!list) return;
        wchar_t work2[kPathChars] = {};
        read(work2, kPathChars - 1, list.get(), length + 1, kSkipListName, TRUE);
        // Parsed once a pass, so that each file is one lookup however long the list grew.
        std::vector<SkipListEntries::Entry> entries = SkipListEntries::Parse(list.get());
        DropStaleSkipEntries(&entries);
        m_setSkipList = SkipListEntries::Paths(entries);
        return;
    }
    // Grown too long: start it anew (a link in its place is left alone). A missing or empty
    // list is already new; deleting it could take away the entry another run appends meanwhile.
    if (length <= kMaxSkipListChars) return;
    const std::wstring file = SkipListFilePath();
    if (!file.empty()) WyFinalPath::DeleteFileItself(file);
}

void CTraceAtomFile::DropStaleSkipEntries(std::vector<SkipListEntries::Entry>* entries) {
    // The scan's start time names the pass: the first atom of a pass to read the list prunes it.
    static volatile LONGLONG s_llPrunedPass = 0;
    if (::InterlockedExchange64(&s_llPrunedPass, g_llTraceNowTime) == g_llTraceNowTime) return;
    const long long now = _time64(nullptr);
    const long long written = SkipListWriteTime();
    std::wstring dropped;
    std::vector<SkipListEntries::Entry> kept;
    for (SkipListEntries::Entry& entry : *entries) {
        if (SkipListEntries::IsStale(entry, now, written, &ListedPathExists)) {
            dropped += entry.line + L"\r\n";
        } else {
            kept.push_back(std::move(entry));
        }
    }
    entries->swap(kept);
    auto remove = WyCommonLib::DelSthFromFileFn();
    if (dropped.empty() || !remove) return;  // without the export the file keeps them
    wchar_t work[kPathChars] = {};
    remove(work, kPathChars - 1, dropped.c_str(), kSkipListName, TRUE);
}

BOOL CTraceAtomFile::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    try {
        ScannedFile scanned;
        const BOOL known = ReadScannedFile(*trace, &scanned);
        if (IsProgressDue()) SetProgress(scanned.path.c_str());
        const CleanOutcome outcome = known ? DeleteScannedFile(scanned) : CleanOutcome::kChanged;
        if (outcome == CleanOutcome::kChanged) {
            LogTrace(kLogSource, __LINE__, L"CTraceAtomFile::CleanTrace",
                     L"left %s: not the file the scan saw, or not where it saw it",
                     scanned.path.c_str());
            MarkLeftInPlace(trace, kReasonChanged);
            return FALSE;
        }
        if (outcome == CleanOutcome::kFailed) AddToSkipList(scanned.path);
        m_bRecordClean = outcome == CleanOutcome::kDeleted;  // the history holds what went now
        if (outcome == CleanOutcome::kDeleted || outcome == CleanOutcome::kGone)
            NoteRemovedFile(scanned.path, scanned.place);
        trace->m_bCheck = FALSE;
        trace->m_bCleaned = TRUE;  // gone, or tried and passed over from now on
        SubtractCount(&m_mapStat, trace->m_mapNumber, TraceField::kFileCount);
        SubtractCount(&m_mapStat, trace->m_mapNumber, TraceField::kFileSize);
    } catch (const std::bad_alloc&) {
        // Left as it was.
    }
    return FALSE;
}

BOOL CTraceAtomFile::ReadScannedFile(CTraceData& trace, ScannedFile* scanned) {
    const auto& fields = trace.m_mapString;
    auto text = [&fields](const wchar_t* key) {
        auto found = fields.find(key);
        return found == fields.end() ? std::wstring() : found->second;
    };
    scanned->path = text(TraceField::kFilePath);
    scanned->place = text(TraceField::kScanPlace);
    auto size = trace.m_mapNumber.find(TraceField::kFileSize);
    scanned->size = size == trace.m_mapNumber.end() ? 0 : size->second;
    const std::wstring time = text(TraceField::kFileTime);
    if (!time.empty() && !ParseFileTimeText(time, &scanned->lastWrite)) return FALSE;
    const std::wstring id = text(TraceField::kFileId);
    if (!id.empty() && !ParseFileIdText(id, &scanned->index)) return FALSE;
    // Without the place the scan saw, nothing tells the file from one that took its name.
    return !scanned->path.empty() && NameStart(scanned->path) > 0 && !scanned->place.empty();
}

std::wstring CTraceAtomFile::LongPathForm(const std::wstring& path) {
    if (path.size() < kLongPathChars || path.compare(0, 4, L"\\\\?\\") == 0) return path;
    if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

CTraceAtomFile::CleanOutcome CTraceAtomFile::DeleteScannedFile(const ScannedFile& scanned) {
    // The name exactly as the listing gave it: one with a trailing dot or space is itself, not
    // the neighbour without them that the plain form would name.
    const std::wstring working = WyFinalPath::ExtendedForm(scanned.path);
    // A history index is blanked first, in case it stays.
    if (IsHistoryIndex(scanned.path, working)) WipeHistoryIndex(scanned, working);
    UniqueFile file(WyFinalPath::OpenNoFollow(working, kDeleteAccess, OPEN_EXISTING));
    if (!file) {
        const DWORD error = ::GetLastError();
        const BOOL gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return gone ? CleanOutcome::kGone : CleanOutcome::kFailed;
    }
    const CleanOutcome judged = JudgeOpenFile(file.get(), scanned);
    if (judged != CleanOutcome::kDeleted) return judged;
    if (MarkForDeletion(file.get())) return CleanOutcome::kDeleted;
    return ::GetLastError() == ERROR_ACCESS_DENIED && DeleteClearingAttributes(file.get())
               ? CleanOutcome::kDeleted
               : CleanOutcome::kFailed;
}

CTraceAtomFile::CleanOutcome CTraceAtomFile::JudgeOpenFile(HANDLE file,
                                                           const ScannedFile& scanned) const {
    if (WyFinalPath::IsLinkOrUnknown(file)) return CleanOutcome::kFailed;  // a Windows link
    FileIdentity now;
    if (!ReadFileIdentity(file, &now)) return CleanOutcome::kFailed;
    if (now.size != scanned.size || (scanned.lastWrite && now.lastWrite != scanned.lastWrite) ||
        (scanned.index && now.index != scanned.index))
        return CleanOutcome::kChanged;  // another file took the name, or the file was written
    // The same file, but reached elsewhere than its folder: through a link to a file, which a
    // listing shows as the file it leads to.
    return IsAtScannedPlace(WyFinalPath::Of(file), scanned) ? CleanOutcome::kDeleted
                                                            : CleanOutcome::kFailed;
}

// Wine renders a name's trailing dots and spaces away in a final path; such a name
// is taken in that form too once the file index has told the file from the neighbour whose name
// that form is.
BOOL CTraceAtomFile::IsAtScannedPlace(const std::wstring& final, const ScannedFile& scanned) {
    const std::wstring name = scanned.path.substr(NameStart(scanned.path));
    if (final.empty() || name.empty()) return FALSE;
    if (WyFinalPath::IsSame(final, scanned.place + L"\\" + name)) return TRUE;
    const size_t kept = name.find_last_not_of(L". ");
    if (!scanned.index || kept == std::wstring::npos || kept + 1 == name.size()) return FALSE;
    return WyFinalPath::IsSame(final, scanned.place + L"\\" + name.substr(0, kept + 1));
}

void CTraceAtomFile::WipeHistoryIndex(const ScannedFile& scanned,
                                      const std::wstring& working) const {
    // Checked through a handle of its own: the wipe's open would not share with one that deletes.
    UniqueFile file(WyFinalPath::OpenNoFollow(working, FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    if (file && JudgeOpenFile(file.get(), scanned) == CleanOutcome::kDeleted)
        WipeUrlCacheIndex(working.c_str());
}

BOOL CTraceAtomFile::IsListedFileItself(HANDLE file, const std::wstring& path) const {
    const std::wstring final = WyFinalPath::Of(file);
    return !final.empty() && WyFinalPath::IsSame(final, ExpectedFinalPath(path));
}

std::wstring CTraceAtomFile::ExpectedFinalPath(const std::wstring& path) const {
    const std::wstring listed = PlainForm(path);
    const size_t folder = m_strRuleFolder.size();
    if (folder && listed.size() > folder && listed[folder] == L'\\' &&
        WyFinalPath::IsSame(listed.substr(0, folder), m_strRuleFolder)) {
        return m_strRuleFolderFinal + listed.substr(folder);
    }
    return listed;
}

void CTraceAtomFile::ResolveRuleFolder() {
    m_strRuleFolder.clear();
    m_strRuleFolderFinal.clear();
    // Below a wildcard every match is judged against the fixed part, which it lies in.
    std::wstring folder = CWildcardFolders::FixedPart(m_strExpandPath);
    if (folder.empty()) return;
    if (!::PathIsDirectoryW(LongPathForm(folder).c_str())) folder.resize(NameStart(folder));
    if (folder.empty()) return;
    if (folder.back() != L'\\') folder += L'\\';  // "C:" alone would be the current folder
    UniqueFile handle(::CreateFileW(LongPathForm(folder).c_str(),
                                    FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return;
    const std::wstring final = WyFinalPath::Of(handle.get());
    if (final.empty()) return;
    m_strRuleFolder = PlainForm(folder);
    m_strRuleFolderFinal = final;
}

void CTraceAtomFile::AddToSkipList(const std::wstring& path) {
    auto append = WyCommonLib::AddSthToFileFn();
    if (!append) return;
    const std::wstring line = SkipListEntries::MakeLine(path, _time64(nullptr));
    CCritSecLock lock(m_csSkipList);
    wchar_t work[kPathChars] = {};
    append(work, kPathChars - 1, line.c_str(), kSkipListName, TRUE);
}

BOOL CTraceAtomFile::Clean(const TraceStatMap& itemTotals) {
    // Each trace is checked against the place its scan saw, never against where the rule's
    // folder is now. The manager holds the traces this atom found in batches: they are taken
    // back for the clean and let go after it, so that each stays held once.
    const size_t own = m_vecTrace.size();
    TakeBackBatchTraces();
    m_emptied.Clear();
    const BOOL cleaned = CTraceAtomBase::Clean(itemTotals);
    m_vecTrace.erase(m_vecTrace.begin() + own, m_vecTrace.end());
    if (!cleaned) return FALSE;
    RemoveEmptiedFolders();
    if (m_strName == kIeHistoryItem) ClearIEHistory();
    return TRUE;
}
