// TraceAtomFile.cpp: the "file" atom's rule attributes and its walk: the files under a rule path,
// one trace a file, less the protected, skipped and just-cleaned ones. Deletion and the skip list
// are in TraceAtomFileDelete.cpp, the history clearing in TraceAtomFileHistory.cpp.
#include "TraceAtoms/TraceAtomFile.h"

#include <shlwapi.h>
#include <stdlib.h>
#include <tinyxml2.h>

#include <memory>
#include <new>

#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "WyTraceVocabulary.h"
#include "TraceAtoms/TracePathMacro.h"
#include "TraceAtoms/TraceText.h"
#include "TraceMgr/LastCleanTime.h"

namespace {

const DWORD kUnlimitedLevel = 0xFFFFFFFF;       // "level" -1
const DWORD kUnlimitedDepth = 260;              // how deep an unlimited walk goes below its top
const double kRecentHours = 0.1;                // the window of the recent-file guard
const long long kFileTimeEpochOffset = 116444736000000000LL;  // 1601 to 1970 in 100 ns units

// File names that are never offered (matched as substrings of the name, case-sensitively).
const wchar_t* const kProtectedNames[] = {L"desktop.ini"};

// The common library's listing functions, with the system's own when it lacks them.
HANDLE FindFirst(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    if (auto fn = WyCommonLib::WyFindFirstFileFn()) return fn(pattern, data);
    return ::FindFirstFileW(pattern, data);
}
BOOL FindNext(HANDLE find, WIN32_FIND_DATAW* data) {
    if (auto fn = WyCommonLib::WyFindNextFileFn()) return fn(find, data);
    return ::FindNextFileW(find, data);
}
BOOL FindCloseAny(HANDLE find) {
    if (auto fn = WyCommonLib::WyFindCloseFn()) return fn(find);
    return ::FindClose(find);
}
DWORD FileSize32(const wchar_t* path) {
    if (auto fn = WyCommonLib::WyGetFileSizeExFn()) return fn(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    return ::GetFileAttributesExW(path, GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

struct WyFindTraits {
    typedef HANDLE Type;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static DWORD Close(Type h) { return FindCloseAny(h) ? ERROR_SUCCESS : ::GetLastError(); }
};
typedef UniqueAny<WyFindTraits> UniqueWyFind;  // handles of FindFirst, closed by FindCloseAny

std::wstring WithBackslash(const std::wstring& folder) {
    if (!folder.empty() && folder.back() == L'\\') return folder;
    return folder + L'\\';
}

// FILETIME (UTC) to seconds since 1970 (UTC), the base of _time64 and of the last-clean time.
long long FileTimeToUnixSeconds(const FILETIME& time) {
    ULARGE_INTEGER ticks;
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    return (static_cast<long long>(ticks.QuadPart) - kFileTimeEpochOffset) / 10000000LL;
}

// Files touched around the clean that has just run are left alone for a while. Both times are
// UTC seconds since 1970; a local-time reading would shift the window by the zone offset.
BOOL IsTouchedByLastClean(const WIN32_FIND_DATAW& data) {
    if (!(g_dTraceHoursSinceLastClean < kRecentHours)) return FALSE;
    const long long accessed = FileTimeToUnixSeconds(data.ftLastAccessTime);
    const long long distance = accessed - g_llTraceLastCleanTime;
    const double hours = static_cast<double>(distance < 0 ? -distance : distance) / 3600.0;
    return hours < kRecentHours;
}

}  // namespace

// Lends the walk's folder entry to IsFileWanted for the length of one OnFileFound call.
class CTraceAtomFile::ListedEntryScope {
public:
    ListedEntryScope(CTraceAtomFile& atom, const std::wstring& path, const WIN32_FIND_DATAW& entry)
        : m_atom(atom) {
        m_atom.m_pListedPath = &path;
        m_atom.m_pListedEntry = &entry;
    }
    ~ListedEntryScope() {
        m_atom.m_pListedPath = nullptr;
        m_atom.m_pListedEntry = nullptr;
    }
    ListedEntryScope(const ListedEntryScope&) = delete;
    ListedEntryScope& operator=(const ListedEntryScope&) = delete;

private:
    CTraceAtomFile& m_atom;
};

CTraceAtomFile::CTraceAtomFile()
    : m_nLevel(kUnlimitedLevel),
      m_bKeyFlag(TRUE),
      m_pListedPath(nullptr),
      m_pListedEntry(nullptr) {
    m_nType = TRACE_FILE;
    ::InitializeCriticalSection(&m_csSkipList);
}

CTraceAtomFile::~CTraceAtomFile() {
    CloseHiddenDesktops();
    ::DeleteCriticalSection(&m_csSkipList);
}

BOOL CTraceAtomFile::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    if (!CTraceAtomBase::Parse(itemName, atom) || !atom) return FALSE;
    const char* path = atom->Attribute("path");
    if (!path || !*path || !Utf8ToWide(path, &m_strPath)) return FALSE;
    const char* names = atom->Attribute("filename");
    if (names && *names && !Utf8ToWide(names, &m_strFileName)) return FALSE;
    const char* level = atom->Attribute("level");
    if (level && *level) {
        if (strcmp(level, "-1") == 0) {
            m_nLevel = kUnlimitedLevel;
        } else {
            char* end = nullptr;
            const unsigned long value = strtoul(level, &end, 10);
            if (end == level) return FALSE;  // not a single digit
            m_nLevel = static_cast<DWORD>(value);
        }
    }
    return TRUE;
}

BOOL CTraceAtomFile::Scan() {
    m_bKeyFlag = TRUE;
    const BOOL found = WalkPass(FALSE);
    if (found || m_bKeyFlag) return found;
    // A "(reg)" macro failed the pass without a 64-bit answer for its key: try that view.
    return WalkPass(TRUE);
}

BOOL CTraceAtomFile::WalkPass(BOOL view64) {
    if (!CheckContinue()) return TRUE;
    ClearTraces();
    m_pBatch.reset();
    if (!IsOsMatch()) return TRUE;
    try {
        if (!ExpandTracePath(m_strExpandPath, view64, m_strPath, m_bKeyFlag)) return FALSE;
        if (!::PathFileExistsW(m_strExpandPath.c_str()) || m_nLevel == 0) return TRUE;
        ResolveRuleFolder();  // a scan that judges links judges them as the clean will
        LoadSkipList();

        if (!m_strFileName.empty()) {
            const std::wstring folder = WithBackslash(m_strExpandPath);
            const std::wstring list = m_strFileName.substr(0, kPathChars - 1);  // longer is cut
            ForEachListName(list, [&](const std::wstring& name) {
                wchar_t combined[kPathChars] = {};
                if (::PathCombineW(combined, folder.c_str(), name.c_str())) OnFileFound(combined, 0);
            });
        } else if (::PathIsDirectoryW(m_strExpandPath.c_str())) {
            WalkFolder(m_strExpandPath, m_nLevel);
        } else {
            OnFileFound(m_strExpandPath, 0);
        }
        HandOnBatch();
    } catch (const std::bad_alloc&) {
        // What was found so far stays; the pass stops rather than go on dropping traces.
        if (m_pCallBack) m_pCallBack->OnOutOfMemory();
        try {
            HandOnBatch();
        } catch (const std::bad_alloc&) {
            m_pBatch.reset();
        }
    }
    return TRUE;
}

void CTraceAtomFile::WalkFolder(const std::wstring& folder, DWORD level) {
    if (level == 0 || !CheckContinue()) return;
    const std::wstring base = WithBackslash(folder);
    WIN32_FIND_DATAW data;
    UniqueWyFind find(FindFirst((base + L"*.*").c_str(), &data));
    if (!find) return;
    const DWORD nextLevel = level == kUnlimitedLevel ? kUnlimitedDepth : level - 1;
    int folderPass = -1;  // the "filepath" judgement, the same for every file of the folder
    do {
        if (!CheckContinue()) break;
        const wchar_t* name = data.cFileName;
        BOOL pass = FALSE;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0) continue;
            // A junction or folder link leads out of the rule's folder, or back into it.
            if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            if (!CheckFilter(L"dirname", name, &pass) || !pass) continue;
            WalkFolder(base + name, nextLevel);
        } else {
            if (!CheckFilter(L"filename", name, &pass) || !pass) continue;
            if (folderPass < 0) folderPass = CheckFilter(L"filepath", base.c_str(), &pass) && pass;
            if (!folderPass) continue;
            const unsigned long long size =
                (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            const std::wstring path = base + name;
            ListedEntryScope listed(*this, path, data);
            OnFileFound(path, size);
        }
    } while (FindNext(find.get(), &data));
}

void CTraceAtomFile::OnFileFound(const std::wstring& path, unsigned long long size) {
    if (!m_pCallBack) return;
    if (IsProgressDue()) SetProgress(path.c_str());
    if (!IsFileWanted(path)) return;
    // Out of memory goes to the walk, which stops the pass.
    AddToBatch(path, size != 0 ? size : FileSize32(path.c_str()));
}

void CTraceAtomFile::AddToBatch(const std::wstring& path, unsigned long long size) {
    const size_t name = NameStart(path);
    if (!m_pBatch || !m_pBatch->HoldsFolderOf(path, name)) {
        HandOnBatch();  // in the order found: the folder's earlier files first
        m_pBatch = std::make_shared<CFileTraceBatch>(this, m_nType, path.substr(0, name));
    }
    m_pBatch->Add(path.c_str() + name, path.size() - name, size);
}

void CTraceAtomFile::HandOnBatch() {
    std::shared_ptr<CFileTraceBatch> batch = std::move(m_pBatch);
    m_pBatch.reset();
    if (!batch || batch->Count() == 0 || !m_pCallBack) return;
    batch->Seal();
    if (m_pCallBack->KeepsTraceBatches()) {
        m_pCallBack->AddTraceBatch(m_strName, batch);
        return;
    }
    for (size_t i = 0; i < batch->Count(); ++i) AddTrace(batch->Trace(i).get());
}

void CTraceAtomFile::TakeBackBatchTraces() {
    if (m_pCallBack && m_pCallBack->KeepsTraceBatches())
        m_pCallBack->AppendBatchTraces(m_strName, this, &m_vecTrace);
}

BOOL CTraceAtomFile::IsFileWanted(const std::wstring& path) {
    if (IsPassedOver(path)) return FALSE;
    const wchar_t* name = path.c_str() + NameStart(path);
    for (const wchar_t* protectedName : kProtectedNames) {
        if (wcsstr(name, protectedName)) return FALSE;
    }
    if (m_pListedEntry && m_pListedPath && *m_pListedPath == path) {
        return !IsHeldBack(*m_pListedEntry);  // just listed: it exists
    }
    WIN32_FIND_DATAW data;
    UniqueWyFind find(FindFirst(path.c_str(), &data));
    if (!find) return FALSE;
    return !IsHeldBack(data);
}

BOOL CTraceAtomFile::IsPassedOver(const std::wstring& path) {
    if (!IsInSkipList(path)) return FALSE;
    CountNotOffered(TraceField::kPassedOver);
    return TRUE;
}

BOOL CTraceAtomFile::IsHeldBack(const WIN32_FIND_DATAW& entry) {
    if (m_nType != TRACE_FILE || !IsTouchedByLastClean(entry)) return FALSE;
    CountNotOffered(TraceField::kHeldBack);
    return TRUE;
}
