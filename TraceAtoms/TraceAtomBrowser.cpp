// TraceAtomBrowser.cpp: the profile atoms' rule attributes, the scan over the listed profiles,
// the clean by profile and database, and the traces' fields and fates. The file-set kinds are
// in TraceAtomBrowserFiles.cpp.
#include "TraceAtoms/TraceAtomBrowser.h"

#include <shlwapi.h>
#include <tinyxml2.h>

#include <algorithm>
#include <new>

#include "FinalPath.h"
#include "TraceAtoms/BrowserSite.h"
#include "NoThrow.h"
#include "TraceAtoms/CountedTrace.h"
#include "TraceAtoms/TracePathMacro.h"
#include "TraceAtoms/TraceText.h"
#include "UniqueHandle.h"
#include "WyTraceVocabulary.h"

namespace {

using Result = CBrowserDatabase::Result;

const DWORD kCleanBusyMs = 2000;  // a browser holds its database as long as it runs
const DWORD kBusyStepMs = 20;

struct KindEntry {
    CTraceAtomBrowser::DataKind kind;
    const wchar_t* name;
};
const KindEntry kKindNames[] = {
    {CTraceAtomBrowser::DataKind::kHistory, L"history"},
    {CTraceAtomBrowser::DataKind::kDownloads, L"downloads"},
    {CTraceAtomBrowser::DataKind::kCookies, L"cookies"},
    {CTraceAtomBrowser::DataKind::kFormData, L"formdata"},
    {CTraceAtomBrowser::DataKind::kSessions, L"sessions"},
    {CTraceAtomBrowser::DataKind::kCache, L"cache"},
    {CTraceAtomBrowser::DataKind::kSiteStorage, L"sitestorage"},
};

const std::wstring& TextOf(const CTraceData* trace, const wchar_t* field) {
    static const std::wstring kEmpty;
    auto found = trace->m_mapString.find(field);
    return found == trace->m_mapString.end() ? kEmpty : found->second;
}

// The place a trace lives in: its database, or the base folder of its files.
const std::wstring& PlaceOf(const CTraceData* trace) {
    const std::wstring& database = TextOf(trace, TraceField::kFilePath);
    return database.empty() ? TextOf(trace, TraceField::kDirPath) : database;
}

}  // namespace

CTraceAtomBrowser::CTraceAtomBrowser() : m_kind(DataKind::kHistory), m_dwBusyStart(0) {}

CTraceAtomBrowser::~CTraceAtomBrowser() {}

const wchar_t* CTraceAtomBrowser::KindName(DataKind kind) {
    for (const KindEntry& entry : kKindNames) {
        if (entry.kind == kind) return entry.name;
    }
    return nullptr;
}

BOOL CTraceAtomBrowser::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    if (!CTraceAtomFile::Parse(itemName, atom)) return FALSE;
    return NoThrow(FALSE, [&]() -> BOOL {
        const char* data = atom->Attribute("data");
        std::wstring kind;
        if (!data || !Utf8ToWide(data, &kind)) return FALSE;
        bool known = false;
        for (const KindEntry& entry : kKindNames) {
            if (kind == entry.name) {
                m_kind = entry.kind;
                known = true;
            }
        }
        const char* local = atom->Attribute("localpath");
        if (local && *local && !Utf8ToWide(local, &m_strLocalPath)) return FALSE;
        return known ? TRUE : FALSE;
    });
}

BOOL CTraceAtomBrowser::Scan() {
    if (!CheckContinue()) return TRUE;
    ClearTraces();
    m_mapInUseCounted.clear();
    m_strRuleFinal.clear();
    if (!IsOsMatch()) return TRUE;
    try {
        m_bKeyFlag = TRUE;
        if (!ExpandTracePath(m_strExpandPath, FALSE, m_strPath, m_bKeyFlag)) return FALSE;
        if (!::PathIsDirectoryW(LongPathForm(m_strExpandPath).c_str())) return TRUE;
        ResolveRuleFolder();  // the rule's folder may be reached through a link, as the file atom's
        m_strRuleFinal = m_strRuleFolderFinal;
        if (m_strRuleFinal.empty()) return TRUE;
        ExpandLocalPath();
        LoadSkipList();
        std::vector<Profile> profiles;
        ListProfiles(&profiles);
        for (const Profile& profile : profiles) {
            if (!CheckContinue()) break;
            ScanProfile(profile);
        }
    } catch (const std::bad_alloc&) {
        if (m_pCallBack) m_pCallBack->OnOutOfMemory();
    }
    return TRUE;
}

void CTraceAtomBrowser::ExpandLocalPath() {
    m_strLocalExpand = m_strExpandPath;
    m_strLocalFinal = m_strRuleFinal;
    if (m_strLocalPath.empty()) return;
    std::wstring expanded;
    BOOL keyFlag = TRUE;
    m_strLocalExpand.clear();
    m_strLocalFinal.clear();
    if (!ExpandTracePath(expanded, FALSE, m_strLocalPath, keyFlag)) return;
    m_strLocalExpand = WyFinalPath::PlainForm(expanded);
    m_strLocalFinal = FinalFolder(m_strLocalExpand);
}

void CTraceAtomBrowser::ScanProfile(const Profile& profile) {
    if (IsProgressDue()) SetProgress(profile.strFolder.c_str());
    if (IsProfileHeld(profile)) {
        CountInUse(profile.strFolder);
        return;
    }
    if (const FileSetRule* rule = FileSetOf(m_kind)) {
        ScanFileSet(profile, *rule);
    } else {
        ScanDatabases(profile);
    }
}

Result CTraceAtomBrowser::OpenToRead(CBrowserDatabase& db, const std::wstring& path) {
    return db.OpenToRead(LongPathForm(path), ExpectedFinalPath(path));
}

Result CTraceAtomBrowser::OpenToChange(CBrowserDatabase& db, const std::wstring& path,
                                       const std::wstring& final) {
    const Result result = db.OpenToChange(LongPathForm(path), final, WaitWhileBusy, this);
    m_dwBusyStart = 0;
    return result;
}

bool CTraceAtomBrowser::OpenProfileDatabase(const Profile& profile, const std::wstring& path,
                                            CBrowserDatabase& db) {
    if (IsInSkipList(path)) {
        if (m_pCallBack) m_pCallBack->AddItemCount(m_strName, TraceField::kPassedOver, 1);
        return false;
    }
    const Result result = OpenToRead(db, path);
    if (result == Result::kInUse) CountInUse(profile.strFolder);
    return result == Result::kOk;
}

void CTraceAtomBrowser::CountPage(SiteSummaries* sites, const std::wstring& url,
                                  unsigned long long visits) {
    std::wstring scheme, host;
    WyBrowserSite::SplitUrl(url, &scheme, &host);
    SiteSummary& site = (*sites)[WyBrowserSite::OfUrl(url)];
    if (site.strScheme.empty() || scheme == L"https") site.strScheme = scheme;
    ++site.nPages;
    site.nVisits += visits;
}

void CTraceAtomBrowser::OfferSites(const Profile& profile, const std::wstring& path,
                                   const CBrowserDatabase& db, const SiteSummaries& sites) {
    for (const auto& site : sites) {
        if (!CheckContinue()) return;
        const std::wstring entry = site.first.empty()
                                       ? std::wstring(L"(addresses without a site)")
                                       : WyBrowserSite::Entry(site.second.strScheme, site.first);
        CTraceData* trace = NewTrace(profile.strFolder, path, db.FinalPath(), entry,
                                     Counted(site.second.nPages, L"page", L"pages") + L", " +
                                         Counted(site.second.nVisits, L"visit", L"visits"));
        if (!trace) continue;
        CTraceDataPtr held(trace);
        trace->m_mapString[TraceField::kSite] = site.first;
        AddTrace(trace);
    }
}

std::wstring CTraceAtomBrowser::Counted(unsigned long long count, const wchar_t* one,
                                        const wchar_t* many) {
    return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

void CTraceAtomBrowser::CountInUse(const std::wstring& profile) {
    if (m_mapInUseCounted[profile]) return;
    m_mapInUseCounted[profile] = true;
    if (m_pCallBack) m_pCallBack->AddItemCount(m_strName, TraceField::kInUse, 1);
}

CTraceData* CTraceAtomBrowser::NewTrace(const std::wstring& profile, const std::wstring& database,
                                        const std::wstring& final, const std::wstring& entry,
                                        const std::wstring& detail) {
    return NewCountedTrace(m_nType, {{TraceField::kProfile, profile},
                                     {TraceField::kDataKind, KindName(m_kind)},
                                     {TraceField::kFilePath, database},
                                     {TraceField::kScanPlace, final},
                                     {TraceField::kEntry, entry},
                                     {TraceField::kDetail, detail}});
}

std::wstring CTraceAtomBrowser::Child(const std::wstring& folder, const std::wstring& name) {
    if (name.empty()) return folder;
    return folder.empty() || folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

std::wstring CTraceAtomBrowser::FinalFolder(const std::wstring& folder) {
    UniqueFile handle(::CreateFileW(LongPathForm(folder).c_str(), FILE_READ_ATTRIBUTES,
                                    WyFinalPath::kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return handle ? WyFinalPath::Of(handle.get()) : std::wstring();
}

BOOL CTraceAtomBrowser::IsFolderAt(const std::wstring& folder, const std::wstring& expectedFinal) {
    if (expectedFinal.empty()) return FALSE;
    UniqueFile handle(::CreateFileW(
        LongPathForm(folder).c_str(), FILE_READ_ATTRIBUTES, WyFinalPath::kShareAll, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    FILE_BASIC_INFO info = {};
    if (!handle ||
        !::GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &info, sizeof(info)) ||
        (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !(info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return FALSE;
    }
    return WyFinalPath::IsSame(WyFinalPath::Of(handle.get()), expectedFinal);
}

bool CTraceAtomBrowser::ReadSmallFile(const std::wstring& path, DWORD maxBytes,
                                      std::string* bytes) {
    UniqueFile file(::CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, WyFinalPath::kShareAll,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart > maxBytes) return false;
    bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    return bytes->empty() ||
           (::ReadFile(file.get(), &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read,
                       nullptr) &&
            read == bytes->size());
}

bool CTraceAtomBrowser::IsPlainName(const std::wstring& name) {
    if (name.empty() || name.size() > 255 || name == L"." || name == L"..") return false;
    if (name.back() == L'.' || name.back() == L' ') return false;  // Windows would drop them
    for (wchar_t c : name) {
        if (c < 0x20 || wcschr(L"\\/:*?\"<>|", c)) return false;
    }
    return true;
}

BOOL CTraceAtomBrowser::IsFileHeld(const std::wstring& path) {
    // Asked with delete access, which changes nothing: a browser's lock shares reading at most
    // (one shares nothing, one opens its lock to delete it on close, sharing only reading).
    UniqueFile file(::CreateFileW(LongPathForm(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                  WyFinalPath::kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return !file && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

int CTraceAtomBrowser::WaitWhileBusy(void* context, int count) {
    CTraceAtomBrowser* atom = static_cast<CTraceAtomBrowser*>(context);
    const DWORD now = ::GetTickCount();
    if (count == 0) atom->m_dwBusyStart = now;
    const bool stopped = atom->m_pCallBack && atom->m_pCallBack->IsStopped();
    if (stopped || now - atom->m_dwBusyStart >= kCleanBusyMs) return 0;
    ::Sleep(kBusyStepMs);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Clean

std::vector<CTraceAtomBrowser::Chosen> CTraceAtomBrowser::GroupChosen() {
    std::vector<Chosen> groups;
    std::map<std::wstring, size_t> offered;  // traces of each profile the scan offered
    std::map<std::wstring, size_t> chosen;
    for (const CTraceDataPtr& held : m_vecTrace) {
        CTraceData* trace = held.get();
        if (!trace || trace->m_bCleaned) continue;
        const std::wstring& profile = TextOf(trace, TraceField::kProfile);
        ++offered[profile];
        if (!trace->m_bCheck) continue;
        ++chosen[profile];
        const std::wstring& place = PlaceOf(trace);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Chosen& one) {
            return one.strProfile == profile && one.strPlace == place;
        });
        if (group == groups.end()) {
            groups.emplace_back();
            group = groups.end() - 1;
            group->strProfile = profile;
            group->strPlace = place;
            group->strFinal = TextOf(trace, TraceField::kScanPlace);
        }
        group->traces.push_back(trace);
    }
    for (Chosen& group : groups) group.bWholeProfile = chosen[group.strProfile] == offered[group.strProfile];
    return groups;
}

BOOL CTraceAtomBrowser::Clean(const TraceStatMap& itemTotals) {
    if (!NoThrow([&] { m_mapStat = itemTotals; })) return FALSE;
    try {
        for (Chosen& chosen : GroupChosen()) {
            if (!CheckContinue()) break;
            CleanChosen(chosen);
            for (CTraceData* trace : chosen.traces) {
                if (trace->m_bCleaned && TextOf(trace, TraceField::kLeftReason).empty())
                    SaveCleanHistory(trace);
            }
            ReportStat(FALSE);
        }
    } catch (const std::bad_alloc&) {
        if (m_pCallBack) m_pCallBack->OnOutOfMemory();  // what is left stays as it was
    }
    if (m_pCallBack) m_pCallBack->SetItemCleanResult(m_strName, m_mapStat);
    return TRUE;
}

BOOL CTraceAtomBrowser::CleanTrace(CTraceData* trace) {
    if (!trace || trace->m_bCleaned) return FALSE;
    try {
        Chosen chosen;
        chosen.strProfile = TextOf(trace, TraceField::kProfile);
        chosen.strPlace = PlaceOf(trace);
        chosen.strFinal = TextOf(trace, TraceField::kScanPlace);
        chosen.traces.push_back(trace);
        size_t offered = 0;
        for (const CTraceDataPtr& other : m_vecTrace) {
            if (other && !other->m_bCleaned && TextOf(other.get(), TraceField::kProfile) == chosen.strProfile)
                ++offered;
        }
        chosen.bWholeProfile = offered <= 1;
        CleanChosen(chosen);
    } catch (const std::bad_alloc&) {
        // Left as it was.
    }
    return FALSE;
}

void CTraceAtomBrowser::CleanChosen(Chosen& chosen) {
    if (IsProgressDue()) SetProgress(chosen.strPlace.c_str());
    if (m_pCallBack) {
        for (CTraceData* trace : chosen.traces) {
            CTraceDataPtr held(trace);
            m_pCallBack->OnCleanTraceData(held);
        }
    }
    Profile profile;
    profile.strFolder = chosen.strProfile;
    if (IsProfileHeld(profile)) {
        MarkAllLeft(chosen, ReasonOf(Result::kInUse));
        return;
    }
    if (const FileSetRule* rule = FileSetOf(m_kind)) {
        CleanFileSet(chosen, *rule);
    } else {
        CleanDatabases(chosen);
    }
}

void CTraceAtomBrowser::MarkRemoved(CTraceData* trace) {
    trace->m_bCheck = FALSE;
    trace->m_bCleaned = TRUE;
    for (const wchar_t* name : {TraceField::kTraceCount, TraceField::kFileCount, TraceField::kFileSize})
        SubtractCount(&m_mapStat, trace->m_mapNumber, name);
}

void CTraceAtomBrowser::MarkLeft(CTraceData* trace, const std::wstring& reason) {
    trace->m_mapString[TraceField::kLeftReason] = reason;
    trace->m_bCheck = FALSE;
    trace->m_bCleaned = TRUE;  // handled: the reason says it is still there
}

void CTraceAtomBrowser::MarkAllLeft(Chosen& chosen, const std::wstring& reason) {
    for (CTraceData* trace : chosen.traces) MarkLeft(trace, reason);
}

std::wstring CTraceAtomBrowser::ReasonOf(Result result) {
    switch (result) {
    case Result::kInUse: return L"in use";
    case Result::kElsewhere: return L"changed place since the scan";
    case Result::kMissing: return L"gone since the scan";
    default: return L"could not be changed";
    }
}
