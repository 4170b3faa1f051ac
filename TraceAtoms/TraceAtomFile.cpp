// TraceAtomFile.cpp: the "file" atom: walks the files under a rule path (one trace a file),
// deletes the selected ones, remembers in the machine-wide skip list the files that could not be
// deleted, and for the item "iehistory" asks the system's Internet options to clear the history.
#include "TraceAtoms/TraceAtomFile.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <tinyxml2.h>

#include <new>
#include <vector>

#include "CritSecLock.h"
#include "Common/SecurityUtils.h"
#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "WyTraceVocabulary.h"
#include "TraceAtoms/TracePathMacro.h"
#include "TraceAtoms/TraceText.h"
#include "TraceMgr/LastCleanTime.h"

namespace {

const size_t kPathChars = 261;                  // MAX_PATH and a terminator
const DWORD kUnlimitedLevel = 0xFFFFFFFF;       // "level" -1
const DWORD kUnlimitedDepth = 260;              // how deep an unlimited walk goes below its top
const DWORD kMaxSkipListChars = 0x3FFFFF;       // a longer list is dropped and started anew
const size_t kLongPathChars = 260;              // from here on the "\\?\" form is needed
const double kRecentHours = 0.1;                // the window of the recent-file guard
const wchar_t kSkipListName[] = L"\\tracelist.drt";
const wchar_t kSkipListFolder[] = L"\\HALVORN\\SWEEPKIT";
const wchar_t kIeHistoryItem[] = L"iehistory";
const wchar_t kHiddenDesktop[] = L"MyDesktop";
const wchar_t kClearTracksArgs[] = L"inetcpl.cpl,ClearMyTracksByProcess Flags:449";
const DWORD kCreatePreserveCodeAuthzLevel = 0x02000000;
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

// Desktops made for the history clearing; closed when any file atom is destroyed.
std::vector<UniqueDesktop>& HiddenDesktops() {
    static std::vector<UniqueDesktop> desktops;
    return desktops;
}

// Where the name part of a path starts: after its last "\" (0 when it has none).
size_t NameStart(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? 0 : slash + 1;
}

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

std::wstring SkipListFilePath() {
    wchar_t common[kPathChars] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, common, CSIDL_COMMON_APPDATA, FALSE)) {
        return std::wstring();
    }
    return std::wstring(common) + kSkipListFolder + kSkipListName;
}

BOOL IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// The system's rundll32.exe by full path, so that no copy in the current or the program's folder
// is started instead; empty when the system folder cannot be had.
std::wstring SystemRundll32() {
    wchar_t system[kPathChars] = {};
    const UINT chars = ::GetSystemDirectoryW(system, kPathChars - 1);
    if (chars == 0 || chars >= kPathChars - 1) return std::wstring();
    return std::wstring(system) + L"\\rundll32.exe";
}

void SubtractStat(TraceStatMap& totals, const TraceStatMap& counts, const wchar_t* name) {
    auto count = counts.find(name);
    if (count == counts.end()) return;
    unsigned long long& total = totals[name];
    total = total > count->second ? total - count->second : 0;  // never wraps below zero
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
      m_pszSkipList(nullptr),
      m_bKeyFlag(TRUE),
      m_pListedPath(nullptr),
      m_pListedEntry(nullptr) {
    m_nType = TRACE_FILE;
    ::InitializeCriticalSection(&m_csSkipList);
}

CTraceAtomFile::~CTraceAtomFile() {
    HiddenDesktops().clear();
    delete[] m_pszSkipList;
    m_pszSkipList = nullptr;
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
    if (!IsOsMatch()) return TRUE;
    try {
        if (!ExpandTracePath(m_strExpandPath, view64, m_strPath, m_bKeyFlag)) return FALSE;
        if (!::PathFileExistsW(m_strExpandPath.c_str()) || m_nLevel == 0) return TRUE;
        LoadSkipList();

        if (!m_strFileName.empty()) {
            const std::wstring folder = WithBackslash(m_strExpandPath);
            const std::wstring list = m_strFileName.substr(0, kPathChars - 1);  // longer is cut
            ForEachListName(list, [&](const std::wstring& name) {
                wchar_t combined[kPathChars] = {};
                if (::PathCombineW(combined, folder.c_str(), name.c_str())) OnFileFound(combined, 0);
            });
            return TRUE;
        }
        if (::PathIsDirectoryW(m_strExpandPath.c_str())) {
            WalkFolder(m_strExpandPath, m_nLevel);
        } else {
            OnFileFound(m_strExpandPath, 0);
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: what was found so far stays.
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
            if (!CheckFilter(L"filepath", base.c_str(), &pass) || !pass) continue;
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
    CTraceDataPtr trace(new (std::nothrow) CTraceData);
    if (!trace) return;
    trace->m_nType = m_nType;
    try {
        if (FillFileTrace(trace.get(), path, size)) AddTrace(trace.get());
    } catch (const std::bad_alloc&) {
        // The trace is dropped.
    }
}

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

BOOL CTraceAtomFile::IsFileWanted(const std::wstring& path) {
    if (IsInSkipList(path)) return FALSE;
    const wchar_t* name = path.c_str() + NameStart(path);
    for (const wchar_t* protectedName : kProtectedNames) {
        if (wcsstr(name, protectedName)) return FALSE;
    }
    if (m_pListedEntry && m_pListedPath && *m_pListedPath == path) {
        return !IsTouchedByLastClean(*m_pListedEntry);  // just listed: it exists
    }
    WIN32_FIND_DATAW data;
    UniqueWyFind find(FindFirst(path.c_str(), &data));
    if (!find) return FALSE;
    return !IsTouchedByLastClean(data);
}

BOOL CTraceAtomFile::FillFileTrace(CTraceData* trace, const std::wstring& path,
                                   unsigned long long size) {
    if (!trace) return FALSE;
    const size_t name = NameStart(path);
    trace->m_mapString[TraceField::kFilePath] = path;
    trace->m_mapString[TraceField::kDirPath] = name ? path.substr(0, name - 1) : path;
    trace->m_mapString[TraceField::kFileName] = path.substr(name);
    trace->m_mapNumber[TraceField::kFileCount] = 1;
    trace->m_mapNumber[TraceField::kFileSize] = size != 0 ? size : FileSize32(path.c_str());
    return TRUE;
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

BOOL CTraceAtomFile::ClearIEHistory() {
    UniqueModule options(::LoadLibraryW(L"inetcpl.cpl"));
    if (!options) return FALSE;
    BOOL result = FALSE;
    try {
        if (::GetProcAddress(options.get(), "ClearMyTracksByProcessW")) {
            const DWORD version = ::GetVersion();
            const DWORD major = LOBYTE(LOWORD(version));
            const DWORD minor = HIBYTE(LOWORD(version));
            if (major < 6 || (major == 6 && minor <= 1)) {
                // Up to Windows 7 the shell may start it on the user's desktop, hidden.
                const std::wstring program = SystemRundll32();
                if (!program.empty()) {
                    const HINSTANCE started = ::ShellExecuteW(nullptr, L"open", program.c_str(),
                                                              kClearTracksArgs, nullptr, SW_HIDE);
                    result = reinterpret_cast<INT_PTR>(started) > 32;
                }
            } else {
                RunOnHiddenDesktop();  // later systems would show its window: keep it unseen
            }
        }
    } catch (...) {
        result = FALSE;
    }
    return result;
}

void CTraceAtomFile::RunOnHiddenDesktop() {
    UniqueDesktop desktop(::CreateDesktopW(kHiddenDesktop, nullptr, nullptr, 0,
                                           GENERIC_ALL | DESKTOP_CREATEWINDOW, nullptr));
    if (!desktop) return;

    wchar_t desktopName[sizeof(kHiddenDesktop) / sizeof(wchar_t)];
    wcscpy(desktopName, kHiddenDesktop);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.lpDesktop = desktopName;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;

    const std::wstring program = SystemRundll32();
    if (program.empty()) return;
    // Quoted: a system folder with a space must not be split into another program's name.
    wchar_t command[kPathChars - 1] = {};
    if (_snwprintf(command, kPathChars - 2, L"\"%ls\" %ls", program.c_str(), kClearTracksArgs) <
        0) {
        return;  // does not fit
    }

    PROCESS_INFORMATION process = {};
    if (::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE,
                         kCreatePreserveCodeAuthzLevel, nullptr, nullptr, &startup, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }

    std::vector<UniqueDesktop>& desktops = HiddenDesktops();
    for (const UniqueDesktop& listed : desktops) {
        if (listed.get() == desktop.get()) {
            desktop.release();  // the same handle is already owned by the list
            return;
        }
    }
    try {
        desktops.push_back(std::move(desktop));
    } catch (const std::bad_alloc&) {
        // Closed here instead of at the next atom's destruction.
    }
}
