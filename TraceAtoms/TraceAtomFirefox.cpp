// TraceAtomFirefox.cpp: the "firefox" atom's profiles (as profiles.ini names them), its lock,
// its file-set kinds, the dispatch of its database kinds and its form entries (per field name).
#include "TraceAtoms/TraceAtomFirefox.h"

#include <algorithm>
#include <map>
#include <new>

#include "TraceAtoms/BrowserSite.h"
#include "TraceAtoms/TraceText.h"
#include "WyTraceVocabulary.h"

namespace {

using Result = CBrowserDatabase::Result;

const DWORD kMostIniBytes = 1u << 20;

// Files and folders of the kinds kept as files, below each profile's folder (caches below its
// local part).
const CTraceAtomBrowser::FileSetRule kFileSets[] = {
    {CTraceAtomBrowser::DataKind::kCache, true,
     {L"cache2", L"startupCache", L"thumbnails", L"jumpListCache", L"OfflineCache",
      L"shader-cache"}},
    {CTraceAtomBrowser::DataKind::kSessions, false,
     {L"sessionstore.jsonlz4", L"sessionstore-backups", L"sessionstore.js"}},
    {CTraceAtomBrowser::DataKind::kSiteStorage, false,
     {L"storage\\default", L"storage\\temporary", L"storage\\ls-archive.sqlite",
      L"webappsstore.sqlite", L"webappsstore.sqlite-wal", L"webappsstore.sqlite-shm"}},
};

std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t\r");
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(L" \t\r") - first + 1);
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    const size_t length = wcslen(prefix);
    return text.size() >= length && _wcsnicmp(text.c_str(), prefix, length) == 0;
}

// A profile's relative path ("Profiles/x.default") as a folder below the rule's, each part a
// plain name; empty for anything else.
std::wstring RelativeFolder(const std::wstring& path) {
    std::wstring folder, part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != L'/' && path[i] != L'\\') {
            part += path[i];
            continue;
        }
        if (!CTraceAtomBrowser::IsPlainName(part)) return std::wstring();
        folder += (folder.empty() ? L"" : L"\\") + part;
        part.clear();
    }
    return folder;
}

}  // namespace

CTraceAtomFirefox::CTraceAtomFirefox() { m_nType = TRACE_FIREFOX; }

CTraceAtomFirefox::~CTraceAtomFirefox() {}

const CTraceAtomBrowser::FileSetRule* CTraceAtomFirefox::FileSetOf(DataKind kind) const {
    for (const FileSetRule& rule : kFileSets) {
        if (rule.kind == kind) return &rule;
    }
    return nullptr;
}

std::vector<std::wstring> CTraceAtomFirefox::ProfileFolders() {
    std::vector<std::wstring> folders;
    std::string bytes;
    if (!ReadSmallFile(Child(m_strExpandPath, L"profiles.ini"), kMostIniBytes, &bytes)) return folders;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    std::wstring text;
    if (!Utf8ToWide(bytes.c_str(), &text)) return folders;
    // [ProfileN] sections: Path= and IsRelative= (1 unless it says 0).
    struct Section {
        bool profile = false;
        bool relative = true;
        std::wstring path;
    };
    std::vector<Section> sections;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line[0] == L'[') {
            sections.emplace_back();
            sections.back().profile = StartsWithNoCase(line, L"[Profile");
            continue;
        }
        const size_t equals = line.find(L'=');
        if (sections.empty() || equals == std::wstring::npos) continue;
        const std::wstring key = Trimmed(line.substr(0, equals));
        const std::wstring value = Trimmed(line.substr(equals + 1));
        if (_wcsicmp(key.c_str(), L"Path") == 0) sections.back().path = value;
        if (_wcsicmp(key.c_str(), L"IsRelative") == 0) sections.back().relative = value != L"0";
    }
    for (const Section& section : sections) {
        if (!section.profile || !section.relative || section.path.empty()) continue;
        const std::wstring folder = RelativeFolder(section.path);
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

void CTraceAtomFirefox::ListProfiles(std::vector<Profile>* profiles) {
    for (const std::wstring& relative : ProfileFolders()) {
        Profile profile;
        profile.strFolder = Child(m_strExpandPath, relative);
        profile.strFinal = ExpectedFinalPath(profile.strFolder);
        if (!IsFolderAt(profile.strFolder, profile.strFinal)) continue;
        if (!m_strLocalExpand.empty() && !m_strLocalFinal.empty()) {
            profile.strLocal = Child(m_strLocalExpand, relative);
            profile.strLocalFinal = Child(m_strLocalFinal, relative);
            if (!IsFolderAt(profile.strLocal, profile.strLocalFinal)) {
                profile.strLocal.clear();
                profile.strLocalFinal.clear();
            }
        }
        profiles->push_back(profile);
    }
}

BOOL CTraceAtomFirefox::IsProfileHeld(const Profile& profile) {
    // A running browser keeps the profile's lock file open without sharing it.
    return IsFileHeld(Child(profile.strFolder, L"parent.lock"));
}

void CTraceAtomFirefox::ScanDatabases(const Profile& profile) {
    switch (m_kind) {
    case DataKind::kHistory: ScanHistory(profile); break;
    case DataKind::kDownloads: ScanDownloads(profile); break;
    case DataKind::kCookies:
        ScanCookieTable(profile, Child(profile.strFolder, L"cookies.sqlite"), "moz_cookies", "host");
        break;
    case DataKind::kFormData: ScanFormData(profile); break;
    default: break;
    }
}

void CTraceAtomFirefox::CleanDatabases(Chosen& chosen) {
    switch (m_kind) {
    case DataKind::kHistory: CleanHistory(chosen); break;
    case DataKind::kDownloads: CleanDownloads(chosen); break;
    case DataKind::kCookies: CleanCookieTable(chosen, "moz_cookies", "host"); break;
    case DataKind::kFormData: CleanFormData(chosen); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Form entries

void CTraceAtomFirefox::ScanFormData(const Profile& profile) {
    const std::wstring path = Child(profile.strFolder, L"formhistory.sqlite");
    CBrowserDatabase db;
    if (!OpenProfileDatabase(profile, path, db) || !db.HasColumns("moz_formhistory", {"fieldname"}))
        return;
    CBrowserStatement rows(db, "SELECT fieldname, count(*) FROM moz_formhistory GROUP BY fieldname");
    while (rows.Step()) {
        CTraceData* trace = NewTrace(profile.strFolder, path, db.FinalPath(), rows.Text(0),
                                     Counted(rows.Int(1), L"entry", L"entries"));
        if (trace) AddTrace(trace);
    }
}

void CTraceAtomFirefox::CleanFormData(Chosen& chosen) {
    std::vector<Opened> opened;
    Result result = BeginAll(chosen, {}, &opened);
    if (result != Result::kOk) {
        Conclude(chosen, result);
        return;
    }
    CBrowserDatabase& db = *opened[0].db;
    bool ok = MakeIdTable(db, "wy_forms") && MakeIdTable(db, "wy_sources");
    {
        CBrowserStatement add(db, "INSERT OR IGNORE INTO temp.wy_forms SELECT id FROM "
                                  "moz_formhistory WHERE fieldname=?1");
        for (CTraceData* trace : chosen.traces) {
            add.Reset();
            ok = ok && add.Bind(1, trace->m_mapString[TraceField::kEntry]).Run();
        }
    }
    // A tombstone per entry, as the browser leaves one, so that a synced copy does not bring
    // the entry back; then the entries and the sources only they named.
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const long long prTime =
        ((static_cast<long long>(now.dwHighDateTime) << 32 | now.dwLowDateTime) -
         116444736000000000LL) / 10;
    const std::string tombstones =
        "INSERT INTO moz_deleted_formhistory(timeDeleted, guid) SELECT " + std::to_string(prTime) +
        ", guid FROM moz_formhistory WHERE id IN (SELECT id FROM temp.wy_forms) AND guid IS NOT "
        "NULL";
    ok = ok &&
         (!db.HasColumns("moz_deleted_formhistory", {"timeDeleted", "guid"}) ||
          !db.HasColumns("moz_formhistory", {"guid"}) || db.Exec(tombstones.c_str())) &&
         RunIf(db, {"moz_history_to_sources"},
               "INSERT OR IGNORE INTO temp.wy_sources SELECT source_id FROM "
               "moz_history_to_sources WHERE history_id IN (SELECT id FROM temp.wy_forms)") &&
         RunIf(db, {"moz_history_to_sources"},
               "DELETE FROM moz_history_to_sources WHERE history_id IN (SELECT id FROM "
               "temp.wy_forms)") &&
         db.Exec("DELETE FROM moz_formhistory WHERE id IN (SELECT id FROM temp.wy_forms)") &&
         RunIf(db, {"moz_sources", "moz_history_to_sources"},
               "DELETE FROM moz_sources WHERE id IN (SELECT id FROM temp.wy_sources) AND id NOT "
               "IN (SELECT source_id FROM moz_history_to_sources)");
    result = FinishAll(opened, ok);
    Conclude(chosen, result);
}
