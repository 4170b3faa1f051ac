// TraceAtomFile.cpp: the "file" atom's rule attributes and its walk: the files under a rule path,
// one trace a file, less the protected, skipped and just-cleaned ones. Deletion and the skip list
// are in TraceAtomFileDelete.cpp, the history clearing in TraceAtomFileHistory.cpp.
#include "TraceAtoms/TraceAtomFile.h"

#include <shlwapi.h>
#include <stdlib.h>
#include <tinyxml2.h>

#include <memory>
#include <new>

#include "Common/WyLog.h"
#include "FinalPath.h"
#include "NoThrow.h"
#include "ProtectedFolders.h"
#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "WyTraceVocabulary.h"
#include "TraceAtoms/FileIdentity.h"
#include "TraceAtoms/ItemExclusions.h"
#include "TraceAtoms/TracePathMacro.h"
#include "TraceAtoms/TraceText.h"
#include "TraceAtoms/WildcardFolders.h"
#include "TraceMgr/LastCleanTime.h"

namespace {

const DWORD kUnlimitedLevel = 0xFFFFFFFF;       // "level" -1: as deep as the file system goes
const double kRecentHours = 0.1;                // the window of the recent-file guard
const long long kFileTimeEpochOffset = 116444736000000000LL;  // 1601 to 1970 in 100 ns units

// File names that are never offered, matched as substrings of the name without regard to case
// (the file system finds "Desktop.ini" by either name).
const wchar_t* const kProtectedNames[] = {L"desktop.ini"};

// The common library's lookup of a named file, with the system's own when it lacks it.
HANDLE FindFirst(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    if (auto fn = WyCommonLib::WyFindFirstFileFn()) return fn(pattern, data);
    return ::FindFirstFileW(pattern, data);
}
BOOL FindCloseAny(HANDLE find) {
    if (auto fn = WyCommonLib::WyFindCloseFn()) return fn(find);
    return ::FindClose(find);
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
BOOL IsTouchedByLastClean(const FILETIME& lastAccess) {
    if (!(g_dTraceHoursSinceLastClean < kRecentHours)) return FALSE;
    const long long accessed = FileTimeToUnixSeconds(lastAccess);
    const long long distance = accessed - g_llTraceLastCleanTime;
    const double hours = static_cast<double>(distance < 0 ? -distance : distance) / 3600.0;
    return hours < kRecentHours;
}

// A character that no Windows name holds. Wine lists a Unix name as it stands, and a name with
// one may be one that no call can open.
bool HasCharWindowsRejects(const std::wstring& name) {
    for (wchar_t c : name)
        if (c < 0x20 || wcschr(L"\\/:*?\"<>|", c)) return true;
    return false;
}

// Whether the listed file opens by its name in the "\\?\" form, as itself.
bool OpensAsListed(const std::wstring& path, unsigned long long index) {
    UniqueFile file(WyFinalPath::OpenNoFollow(WyFinalPath::ExtendedForm(path),
                                              FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    FileIdentity identity;
    return file && ReadFileIdentity(file.get(), &identity) && (!index || identity.index == index);
}

}  // namespace

// Lends what the walk listed of a file to IsFileWanted and AddToBatch for the length of one
// OnFileFound call.
class CTraceAtomFile::ListedEntryScope {
public:
    ListedEntryScope(CTraceAtomFile& atom, const ListedFile& listed) : m_atom(atom) {
        m_atom.m_pListed = &listed;
    }
    ~ListedEntryScope() { m_atom.m_pListed = nullptr; }
    ListedEntryScope(const ListedEntryScope&) = delete;
    ListedEntryScope& operator=(const ListedEntryScope&) = delete;

private:
    CTraceAtomFile& m_atom;
};

// One folder of the walk being listed. The walk keeps them on the heap, deepest last, so that
// it goes as deep as the file system does without running out of stack.
struct CTraceAtomFile::WalkFrame {
    CFolderListing listing;
    std::wstring base;    // the folder as the rule and the listings name it, with its "\"
    DWORD level;          // levels to list from here down
    int folderPass = -1;  // the "filepath" judgement, the same for every file of the folder
    bool inWindows = false;  // in the Windows folder, whose system files are never offered
};

CTraceAtomFile::CTraceAtomFile()
    : m_nLevel(kUnlimitedLevel),
      m_bKeyFlag(TRUE),
      m_dwVolumeSerial(0),
      m_bVolumeSerialKnown(false),
      m_pListed(nullptr),
      m_nRemoveFolder(FolderRemoval::kNone),
      m_bRuleNamesFile(false) {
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
    NoThrow([this] { m_strLoadRefusal = LoadRefusal(); });
    return ParseWalkOptions(atom);
}

std::wstring CTraceAtomFile::LoadRefusal() const {
    if (!m_strFileName.empty()) return std::wstring();  // named files: no folder is walked
    std::wstring expanded;
    BOOL keyFlag = TRUE;
    if (!ExpandTracePath(expanded, FALSE, m_strPath, keyFlag)) return std::wstring();
    if (!::PathIsDirectoryW(WyFinalPath::ExtendedForm(WithBackslash(expanded)).c_str()))
        return std::wstring();
    return RefusalOf(expanded);
}

std::wstring CTraceAtomFile::RefusalOf(const std::wstring& folder) const {
    const std::wstring why =
        WyProtectedFolders::RefusalOf(folder, WyProtectedFolders::PlaceOfFolder(folder));
    return why.empty() ? why : WyProtectedFolders::RefusalText(folder, m_strPath);
}

void CTraceAtomFile::OfferRefusal(const std::wstring& refusal) {
    LogTrace(L"TraceAtoms/TraceAtomFile", __LINE__, L"CTraceAtomFile::WalkPass",
             L"item %s left out: %s", m_strName.c_str(), refusal.c_str());
    if (!m_pCallBack) return;
    CTraceData* trace = new (std::nothrow) CTraceData;
    if (!trace) return;
    CTraceDataPtr held(trace);
    trace->m_nType = m_nType;
    trace->m_mapString[TraceField::kFilePath] = m_strExpandPath;
    trace->m_mapString[TraceField::kLeftReason] =
        std::wstring(TraceLeft::kRefused) + L":" + refusal;
    trace->m_bCheck = FALSE;
    AddTrace(trace);
}

BOOL CTraceAtomFile::IsOfferableNamedFile(const std::wstring& path) const {
    const std::wstring expected = ExpectedFinalPath(path);
    const size_t name = NameStart(expected);
    if (name < 2) return FALSE;
    const std::wstring place = expected.substr(0, name - 1);
    if (WyProtectedFolders::IsProductPlace(place)) return FALSE;
    if (!WyProtectedFolders::IsWindowsPlace(place)) return TRUE;
    const DWORD attributes = ::GetFileAttributesW(WyFinalPath::ExtendedForm(path).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_SYSTEM);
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
    m_bVolumeSerialKnown = false;
    if (!IsOsMatch()) return TRUE;
    try {
        if (!ExpandTracePath(m_strExpandPath, view64, m_strPath, m_bKeyFlag)) return FALSE;
        if (m_nLevel == 0) return TRUE;
        if (CWildcardFolders::HasWildcard(m_strExpandPath)) {
            WalkWildcardPath();
        } else {
            if (!::PathFileExistsW(m_strExpandPath.c_str())) return TRUE;
            ResolveRuleFolder();  // a scan that judges links judges them as the clean will
            LoadSkipList();
            WalkRulePath(m_strExpandPath);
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

void CTraceAtomFile::WalkRulePath(const std::wstring& path) {
    m_bRuleNamesFile = false;
    if (!m_strFileName.empty()) {
        const std::wstring folder = WithBackslash(path);
        const std::wstring list = m_strFileName.substr(0, kPathChars - 1);  // longer is cut
        ForEachListName(list, [&](const std::wstring& name) {
            wchar_t combined[kPathChars] = {};
            if (::PathCombineW(combined, folder.c_str(), name.c_str()) &&
                IsOfferableNamedFile(combined))
                OnFileFound(combined, 0);
        });
    } else if (::PathIsDirectoryW(path.c_str())) {
        // Every folder walked is judged, each folder a wildcard matched too.
        const bool named = path == m_strExpandPath && !m_strLoadRefusal.empty();
        const std::wstring refusal = named ? m_strLoadRefusal : RefusalOf(path);
        if (refusal.empty())
            WalkFolder(path, m_nLevel);
        else
            OfferRefusal(refusal);
    } else {
        m_bRuleNamesFile = true;
        if (IsOfferableNamedFile(path)) OnFileFound(path, 0);
    }
}

void CTraceAtomFile::WalkFolder(const std::wstring& folder, DWORD level) {
    std::vector<std::unique_ptr<WalkFrame>> frames;
    if (level != 0) PushFolder(&frames, folder, level);
    while (!frames.empty() && CheckContinue()) {
        WalkFrame& frame = *frames.back();
        CFolderListing::Entry entry;
        if (!frame.listing.Next(&entry)) {
            frames.pop_back();  // a subfolder is walked whole before its parent goes on
            continue;
        }
        const std::wstring name(entry.name, entry.nameChars);
        if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            OfferListedFile(frame, name, entry);
            continue;
        }
        if (name == L"." || name == L"..") continue;
        // A junction or folder link leads out of the rule's folder, or back into it.
        if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        BOOL pass = FALSE;
        if (!CheckFilter(L"dirname", name.c_str(), &pass) || !pass) continue;
        const DWORD next = frame.level == kUnlimitedLevel ? kUnlimitedLevel : frame.level - 1;
        if (next != 0) PushFolder(&frames, frame.base + name, next);
    }
}

void CTraceAtomFile::PushFolder(std::vector<std::unique_ptr<WalkFrame>>* frames,
                                const std::wstring& folder, DWORD level) {
    std::unique_ptr<WalkFrame> frame(new WalkFrame);
    frame->base = WithBackslash(folder);
    frame->level = level;
    // Opened in the "\\?\" form: a listed name is opened as the listing gave it.
    if (!frame->listing.Open(WyFinalPath::ExtendedForm(frame->base))) return;
    const std::wstring& place = frame->listing.Place();
    if (WyProtectedFolders::IsProductPlace(place)) return;  // the product's own files
    frame->inWindows = WyProtectedFolders::IsWindowsPlace(place);
    frames->push_back(std::move(frame));
}

void CTraceAtomFile::OfferListedFile(WalkFrame& frame, const std::wstring& name,
                                     const CFolderListing::Entry& entry) {
    if (frame.inWindows && (entry.attributes & FILE_ATTRIBUTE_SYSTEM)) return;
    if (!m_patterns.Matches(name)) return;
    BOOL pass = FALSE;
    if (!CheckFilter(L"filename", name.c_str(), &pass) || !pass) return;
    if (frame.folderPass < 0)
        frame.folderPass = CheckFilter(L"filepath", frame.base.c_str(), &pass) && pass;
    if (!frame.folderPass) return;
    if (!m_bVolumeSerialKnown) VolumeSerialOf(frame.listing.Handle());
    const std::wstring path = frame.base + name;
    const bool badName = HasCharWindowsRejects(name) && !OpensAsListed(path, entry.fileIndex);
    // A document no call can open is no trace of the atoms that read documents; a file is
    // shown, to be left in place.
    if (badName && m_nType != TRACE_FILE) return;
    const ListedFile listed{path, frame.listing.Place(), entry, badName};
    ListedEntryScope scope(*this, listed);
    OnFileFound(path, entry.size);
}

DWORD CTraceAtomFile::VolumeSerialOf(HANDLE anyOnTheVolume) {
    if (m_bVolumeSerialKnown) return m_dwVolumeSerial;
    BY_HANDLE_FILE_INFORMATION info = {};
    m_dwVolumeSerial =
        ::GetFileInformationByHandle(anyOnTheVolume, &info) ? info.dwVolumeSerialNumber : 0;
    m_bVolumeSerialKnown = true;
    return m_dwVolumeSerial;
}

void CTraceAtomFile::OnFileFound(const std::wstring& path, unsigned long long size) {
    if (!m_pCallBack) return;
    if (IsProgressDue()) SetProgress(path.c_str());
    if (!IsFileWanted(path)) return;
    // Out of memory goes to the walk, which stops the pass.
    AddToBatch(path, size);
}

void CTraceAtomFile::AddToBatch(const std::wstring& path, unsigned long long size) {
    std::wstring namedPlace;
    FoundFile found{size};
    const std::wstring* place = &namedPlace;
    if (m_pListed && m_pListed->path == path) {
        place = &m_pListed->place;
        found.lastWrite = FileTimeNumber(m_pListed->entry.lastWrite);
        found.index = m_pListed->entry.fileIndex;
        found.badName = m_pListed->badName;
    } else if (!ReadNamedFile(path, &namedPlace, &found)) {
        return;  // nowhere the clean could check it
    }
    const size_t name = NameStart(path);
    if (!m_pBatch || !m_pBatch->HoldsFolderOf(path, name, *place)) {
        HandOnBatch();  // in the order found: the folder's earlier files first
        m_pBatch = std::make_shared<CFileTraceBatch>(this, m_nType, path.substr(0, name), *place,
                                                     m_dwVolumeSerial);
    }
    m_pBatch->Add(path.c_str() + name, path.size() - name, found);
}

BOOL CTraceAtomFile::ReadNamedFile(const std::wstring& path, std::wstring* place,
                                   FoundFile* found) {
    // The rule's folder as the system placed it, and the rest as the rule names it: a link to a
    // folder below the rule's folder leads out of it, which the clean will see.
    const std::wstring expected = ExpectedFinalPath(path);
    const size_t name = NameStart(expected);
    if (name < 2) return FALSE;
    *place = expected.substr(0, name - 1);
    UniqueFile file(WyFinalPath::OpenNoFollow(WyFinalPath::ExtendedForm(path),
                                              FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    FileIdentity identity;
    if (!file || !ReadFileIdentity(file.get(), &identity)) return FALSE;
    VolumeSerialOf(file.get());
    found->size = identity.size;
    found->lastWrite = identity.lastWrite;
    found->index = identity.index;
    return TRUE;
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
    // Never offered, and so not counted as passed over either.
    if (m_pExclusions && m_pExclusions->ExcludesFile(path)) return FALSE;
    if (IsPassedOver(path)) return FALSE;
    const wchar_t* name = path.c_str() + NameStart(path);
    for (const wchar_t* protectedName : kProtectedNames) {
        if (::StrStrIW(name, protectedName)) return FALSE;
    }
    if (m_pListed && m_pListed->path == path) {
        return !IsHeldBack(m_pListed->entry.lastAccess);  // just listed: it exists
    }
    WIN32_FIND_DATAW data;
    UniqueWyFind find(FindFirst(path.c_str(), &data));
    if (!find) return FALSE;
    return !IsHeldBack(data.ftLastAccessTime);
}

BOOL CTraceAtomFile::IsPassedOver(const std::wstring& path) {
    if (!IsInSkipList(path)) return FALSE;
    CountNotOffered(TraceField::kPassedOver);
    return TRUE;
}

BOOL CTraceAtomFile::IsHeldBack(const FILETIME& lastAccess) {
    if (m_nType != TRACE_FILE || !IsTouchedByLastClean(lastAccess)) return FALSE;
    CountNotOffered(TraceField::kHeldBack);
    return TRUE;
}
