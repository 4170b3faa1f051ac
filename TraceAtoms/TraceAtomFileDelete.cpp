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
#include "TraceAtoms/CountedTrace.h"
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
        const std::wstring path = trace->m_mapString[TraceField::kFilePath];
        if (IsProgressDue()) SetProgress(path.c_str());
        m_bGoneBeforeDelete = FALSE;
        const BOOL removed = DeleteTraceFile(path);
        m_bRecordClean = removed && !m_bGoneBeforeDelete;  // the history holds what went now
        trace->m_bCheck = FALSE;
        trace->m_bCleaned = TRUE;  // whether or not the file went away
        SubtractCount(&m_mapStat, trace->m_mapNumber, TraceField::kFileCount);
        SubtractCount(&m_mapStat, trace->m_mapNumber, TraceField::kFileSize);
    } catch (const std::bad_alloc&) {
        // Left as it was.
    }
    return FALSE;
}

std::wstring CTraceAtomFile::LongPathForm(const std::wstring& path) {
    if (path.size() < kLongPathChars || path.compare(0, 4, L"\\\\?\\") == 0) return path;
    if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

BOOL CTraceAtomFile::DeleteTraceFile(const std::wstring& path) {
    if (path.empty()) return FALSE;
    const std::wstring working = LongPathForm(path);
    if (IsHistoryIndex(path, working)) WipeHistoryIndex(path, working);  // in case it stays
    if (DeleteListedFile(path, working)) return TRUE;
    AddToSkipList(path);
    return FALSE;
}

BOOL CTraceAtomFile::DeleteListedFile(const std::wstring& path,
                                      const std::wstring& working) const {
    UniqueFile file(WyFinalPath::OpenNoFollow(working, kDeleteAccess, OPEN_EXISTING));
    if (!file) {
        const DWORD error = ::GetLastError();
        m_bGoneBeforeDelete = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return m_bGoneBeforeDelete;  // gone
    }
    if (!IsListedFileItself(file.get(), path)) return FALSE;  // a link: left where it is
    if (MarkForDeletion(file.get())) return TRUE;
    return ::GetLastError() == ERROR_ACCESS_DENIED && DeleteClearingAttributes(file.get());
}

void CTraceAtomFile::WipeHistoryIndex(const std::wstring& path,
                                      const std::wstring& working) const {
    // Checked through a handle of its own: the wipe's open would not share with one that deletes.
    UniqueFile file(WyFinalPath::OpenNoFollow(working, FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    if (file && IsListedFileItself(file.get(), path)) WipeUrlCacheIndex(working.c_str());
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
    std::wstring folder = m_strExpandPath;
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
    try {
        ResolveRuleFolder();
    } catch (const std::bad_alloc&) {
        m_strRuleFolder.clear();  // every file is then held to its listed path
    }
    // The manager holds the traces this atom found in batches: they are taken back for the
    // clean and let go after it, so that each stays held once.
    const size_t own = m_vecTrace.size();
    TakeBackBatchTraces();
    const BOOL cleaned = CTraceAtomBase::Clean(itemTotals);
    m_vecTrace.erase(m_vecTrace.begin() + own, m_vecTrace.end());
    if (!cleaned) return FALSE;
    if (m_strName == kIeHistoryItem) ClearIEHistory();
    return TRUE;
}
