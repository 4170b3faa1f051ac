// TraceAtomChromium.cpp: the "chromium" atom's profiles (as Local State lists them), its
// lock, its file-set kinds and the dispatch of its database kinds.
#include "TraceAtoms/TraceAtomChromium.h"

#include <nlohmann/json.hpp>

#include <new>

#include "TraceAtoms/TraceText.h"
#include "UniqueHandle.h"
#include "WyTraceVocabulary.h"

namespace {

const DWORD kMostStateBytes = 32u << 20;  // a Local State is a few hundred KB
const wchar_t kDefaultProfile[] = L"Default";

// Files and folders of the kinds kept as files, below each profile's folder (caches below its
// local part, where a browser splits its profiles).
const CTraceAtomBrowser::FileSetRule kFileSets[] = {
    {CTraceAtomBrowser::DataKind::kCache, true,
     {L"Cache", L"Code Cache", L"GPUCache", L"DawnGraphiteCache", L"DawnWebGPUCache",
      L"Media Cache"}},
    {CTraceAtomBrowser::DataKind::kSessions, false,
     {L"Sessions", L"Current Session", L"Current Tabs", L"Last Session", L"Last Tabs"}},
    {CTraceAtomBrowser::DataKind::kSiteStorage, false,
     {L"Local Storage", L"Session Storage", L"IndexedDB", L"WebStorage", L"Service Worker",
      L"File System", L"blob_storage", L"databases", L"Shared Storage"}},
};

// Files a profile's folder holds, by which a folder that is itself the one profile is known.
const wchar_t* const kProfileMarks[] = {L"History", L"Preferences", L"Web Data"};

std::wstring Utf8Name(const std::string& text) {
    std::wstring name;
    return Utf8ToWide(text.c_str(), &name) ? name : std::wstring();
}

}  // namespace

CTraceAtomChromium::CTraceAtomChromium() { m_nType = TRACE_CHROMIUM; }

CTraceAtomChromium::~CTraceAtomChromium() {}

const CTraceAtomBrowser::FileSetRule* CTraceAtomChromium::FileSetOf(DataKind kind) const {
    for (const FileSetRule& rule : kFileSets) {
        if (rule.kind == kind) return &rule;
    }
    return nullptr;
}

std::vector<std::wstring> CTraceAtomChromium::ProfileNames() {
    std::vector<std::wstring> names;
    std::string text;
    if (ReadSmallFile(Child(m_strExpandPath, L"Local State"), kMostStateBytes, &text)) {
        const nlohmann::json state = nlohmann::json::parse(text, nullptr, false);
        if (state.is_object() && state.contains("profile") && state["profile"].is_object()) {
            const nlohmann::json& profile = state["profile"];
            if (profile.contains("info_cache") && profile["info_cache"].is_object()) {
                for (const auto& entry : profile["info_cache"].items()) {
                    const std::wstring name = Utf8Name(entry.key());
                    // A name that is no plain folder name would lead out of the folder.
                    if (IsPlainName(name)) names.push_back(name);
                }
            }
        }
    }
    if (!names.empty()) return names;
    names.push_back(kDefaultProfile);
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW(LongPathForm(Child(m_strExpandPath, L"Profile *")).c_str(), &data));
    if (find) {
        do {
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPlainName(data.cFileName))
                names.push_back(data.cFileName);
        } while (::FindNextFileW(find.get(), &data));
    }
    return names;
}

void CTraceAtomChromium::ListProfiles(std::vector<Profile>* profiles) {
    for (const std::wstring& name : ProfileNames()) {
        Profile profile;
        profile.strFolder = Child(m_strExpandPath, name);
        profile.strFinal = ExpectedFinalPath(profile.strFolder);
        if (!IsFolderAt(profile.strFolder, profile.strFinal)) {
            // A browser that keeps its one profile in the folder itself lists it as Default.
            bool itself = false;
            for (const wchar_t* mark : kProfileMarks)
                itself = itself || ::GetFileAttributesW(LongPathForm(Child(m_strExpandPath, mark)).c_str()) !=
                                       INVALID_FILE_ATTRIBUTES;
            if (name != kDefaultProfile || !itself) continue;
            profile.strFolder = m_strExpandPath;
            profile.strFinal = m_strRuleFinal;
            profile.strLocal = m_strLocalExpand;
            profile.strLocalFinal = m_strLocalFinal;
        } else if (!m_strLocalExpand.empty() && !m_strLocalFinal.empty()) {
            profile.strLocal = Child(m_strLocalExpand, name);
            profile.strLocalFinal = Child(m_strLocalFinal, name);
        }
        if (!profile.strLocal.empty() && !IsFolderAt(profile.strLocal, profile.strLocalFinal)) {
            profile.strLocal.clear();
            profile.strLocalFinal.clear();
        }
        profiles->push_back(profile);
    }
}

BOOL CTraceAtomChromium::IsProfileHeld(const Profile&) {
    // A running browser keeps the folder's lock file open without sharing it.
    return IsFileHeld(Child(m_strExpandPath, L"lockfile"));
}

std::wstring CTraceAtomChromium::CookiesPath(const std::wstring& profile) {
    const std::wstring moved = Child(profile, L"Network\\Cookies");
    return ::GetFileAttributesW(LongPathForm(moved).c_str()) != INVALID_FILE_ATTRIBUTES
               ? moved
               : Child(profile, L"Cookies");
}

void CTraceAtomChromium::ScanDatabases(const Profile& profile) {
    switch (m_kind) {
    case DataKind::kHistory: ScanHistory(profile); break;
    case DataKind::kDownloads: ScanDownloads(profile); break;
    case DataKind::kCookies:
        ScanCookieTable(profile, CookiesPath(profile.strFolder), "cookies", "host_key");
        break;
    case DataKind::kFormData: ScanFormData(profile); break;
    default: break;
    }
}

void CTraceAtomChromium::CleanDatabases(Chosen& chosen) {
    switch (m_kind) {
    case DataKind::kHistory: CleanHistory(chosen); break;
    case DataKind::kDownloads: CleanDownloads(chosen); break;
    case DataKind::kCookies: CleanCookieTable(chosen, "cookies", "host_key"); break;
    case DataKind::kFormData: CleanFormData(chosen); break;
    default: break;
    }
}
