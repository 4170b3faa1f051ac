// TraceAtomFileDelete.cpp: the "file" atom's clean: deletes the selected files and keeps the
// machine-wide skip list of those that could not be deleted, which later scans pass over.
#include "TraceAtoms/TraceAtomFile.h"

#include <shlobj.h>

#include <new>

#include "Common/CritSecLock.h"
#include "Common/SecurityUtils.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "WyTraceVocabulary.h"

namespace {

const size_t kPathChars = 261;                  // MAX_PATH and a terminator
const DWORD kMaxSkipListChars = 0x3FFFFF;       // a longer list is dropped and started anew
const size_t kLongPathChars = 260;              // from here on the "\\?\" form is needed
const wchar_t kSkipListName[] = L"\\tracelist.drt";
const wchar_t kSkipListFolder[] = L"\\HALVORN\\SWEEPKIT";
const wchar_t kIeHistoryItem[] = L"iehistory";

// Where the name part of a path starts: after its last "\" (0 when it has none).
size_t NameStart(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? 0 : slash + 1;
}

std::wstring SkipListFilePath() {
    wchar_t common[kPathChars] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, common, CSIDL_COMMON_APPDATA, FALSE)) {
        return std::wstring();
    }
    return std::wstring(common) + kSkipListFolder + kSkipListName;
}

BOOL IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

void SubtractStat(TraceStatMap& totals, const TraceStatMap& counts, const wchar_t* name) {
    auto count = counts.find(name);
    if (count == counts.end()) return;
    unsigned long long& total = totals[name];
    total = total > count->second ? total - count->second : 0;  // never wraps below zero
}

}  // namespace

BOOL CTraceAtomFile::IsInSkipList(const std::wstring& path) const {
    if (!m_pszSkipList || path.empty()) return FALSE;
    const wchar_t* list = m_pszSkipList;
    for (const wchar_t* hit = wcsstr(list, path.c_str()); hit;
         hit = wcsstr(hit + 1, path.c_str())) {
        const wchar_t after = hit[path.size()];
        const BOOL startsEntry = hit == list || IsLineBreak(hit[-1]);
        const BOOL endsEntry = after == L'\0' || IsLineBreak(after);
        if (startsEntry && endsEntry) return TRUE;  // not merely a prefix of a longer path
    }
    return FALSE;
}

void CTraceAtomFile::LoadSkipList() {
    delete[] m_pszSkipList;
    m_pszSkipList = nullptr;
    auto read = WyCommonLib::GetBufFromFileFn();
    if (!read) return;  // without the library the list can be neither read nor judged
    wchar_t work[kPathChars] = {};
    const DWORD length = read(work, kPathChars - 1, nullptr, 0, kSkipListName, TRUE);
    if (length >= 1 && length <= kMaxSkipListChars) {
        wchar_t* list = new (std::nothrow) wchar_t[length + 1]();
        if (!list) return;
        wchar_t work2[kPathChars] = {};
        read(work2, kPathChars - 1, list, length + 1, kSkipListName, TRUE);
        m_pszSkipList = list;
        return;
    }
    // Missing, empty or grown too long: start it anew.
    const std::wstring file = SkipListFilePath();
    if (!file.empty()) ::DeleteFileW(file.c_str());
}

BOOL CTraceAtomFile::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    try {
        const std::wstring path = trace->m_mapString[TraceField::kFilePath];
        if (IsProgressDue()) SetProgress(path.c_str());
        DeleteTraceFile(path);
        trace->m_bCheck = FALSE;
        trace->m_bCleaned = TRUE;  // whether or not the file went away
        SubtractStat(m_mapStat, trace->m_mapNumber, TraceField::kFileCount);
        SubtractStat(m_mapStat, trace->m_mapNumber, TraceField::kFileSize);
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

    // A URL-cache index of the history folder is blanked first, in case it cannot be deleted.
    const wchar_t* name = working.c_str() + NameStart(working);
    if (wcsncmp(name, L"index.dat", 9) == 0) {
        wchar_t history[kPathChars] = {};
        if (::SHGetSpecialFolderPathW(nullptr, history, CSIDL_HISTORY, FALSE) && history[0] &&
            _wcsnicmp(path.c_str(), history, wcslen(history)) == 0) {
            WipeUrlCacheIndex(working.c_str());
        }
    }

    if (::DeleteFileW(working.c_str())) return TRUE;
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return TRUE;  // gone
    if (error == ERROR_ACCESS_DENIED) {
        ::SetFileAttributesW(working.c_str(), FILE_ATTRIBUTE_NORMAL);  // read-only files
        if (::DeleteFileW(working.c_str())) return TRUE;
    }

    auto append = WyCommonLib::AddSthToFileFn();
    if (append) {
        CCritSecLock lock(m_csSkipList);
        wchar_t work[kPathChars] = {};
        append(work, kPathChars - 1, path.c_str(), kSkipListName, TRUE);
    }
    return FALSE;
}

BOOL CTraceAtomFile::Clean(const TraceStatMap& itemTotals) {
    if (!CTraceAtomBase::Clean(itemTotals)) return FALSE;
    if (m_strName == kIeHistoryItem) ClearIEHistory();
    return TRUE;
}
