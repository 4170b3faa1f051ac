// BrowserAtomKit.h: what the tests of the two profile atoms share: an atom parsed from a rule
// over a test's folder, its scan with the manager's calls recorded, the choice of traces and the
// clean, and the checks a browser's owner would make of a database afterwards.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FinalPath.h"
#include "TraceAtoms/LevelDbLog.h"
#include "TraceAtoms/TraceAtomBrowser.h"
#include "TraceAtoms/TraceItemAtoms.h"
#include "WyTraceVocabulary.h"
#include "support/SqliteTestKit.h"
#include "support/TestDoubles.h"
#include "support/TestSupport.h"

namespace BrowserTest {

// The manager beside the atom, counting what the scan could not offer.
class CountingCallBack : public WyTest::RecordingCallBack {
public:
    void STDMETHODCALLTYPE AddItemCount(const std::wstring&, const wchar_t* name,
                                        unsigned long long count) override {
        m_mapCounts[name] += count;
    }
    std::map<std::wstring, unsigned long long> m_mapCounts;
};

inline std::wstring Field(const CTraceData& trace, const wchar_t* name) {
    auto found = trace.m_mapString.find(name);
    return found == trace.m_mapString.end() ? std::wstring() : found->second;
}

// The last folder name of a profile ("Default", "x.default-release").
inline std::wstring ProfileName(const CTraceData& trace) {
    const std::wstring profile = Field(trace, TraceField::kProfile);
    return profile.substr(profile.find_last_of(L'\\') + 1);
}

// One atom of a rule, scanned and cleaned as the manager would.
class AtomRun {
public:
    // Parses <atom type=... path=... data=... [localpath=...]>; false when it does not parse.
    bool Make(const char* type, const std::wstring& path, const char* data,
              const std::wstring& local = L"") {
        std::string xml = std::string("<atom type=\"") + type + "\" path=\"" +
                          WyTest::ToUtf8(path) + "\" data=\"" + data + "\"";
        if (!local.empty()) xml += " localpath=\"" + WyTest::ToUtf8(local) + "\"";
        xml += "/>";
        tinyxml2::XMLDocument doc;
        if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return false;
        std::wstring name;
        for (const char* c = type; *c; ++c) name += static_cast<wchar_t>(*c);
        if (!CreateTraceAtom(name, &m_atom)) return false;
        m_atom->m_pCallBack = &m_callBack;
        return m_atom->Parse(L"browser", doc.FirstChildElement("atom")) != FALSE;
    }

    // Scans; the traces as "profile|entry" (detail after " : ").
    std::map<std::wstring, std::wstring> Scan() {
        m_callBack.m_mapCounts.clear();
        m_atom->Scan();
        std::map<std::wstring, std::wstring> found;
        for (const CTraceDataPtr& trace : m_atom->m_vecTrace)
            found[ProfileName(*trace) + L"|" + Field(*trace, TraceField::kEntry)] =
                Field(*trace, TraceField::kDetail);
        return found;
    }

    // Selects only the traces the test chooses, then cleans.
    void Clean(const std::function<bool(const CTraceData&)>& chosen) {
        for (const CTraceDataPtr& trace : m_atom->m_vecTrace) trace->m_bCheck = chosen(*trace);
        m_atom->Clean(TraceStatMap());
    }

    // The traces and what became of them: "removed", "left: reason" or "not chosen".
    std::map<std::wstring, std::wstring> Fates() const {
        std::map<std::wstring, std::wstring> fates;
        for (const CTraceDataPtr& trace : m_atom->m_vecTrace) {
            const std::wstring key = ProfileName(*trace) + L"|" + Field(*trace, TraceField::kEntry);
            const std::wstring reason = Field(*trace, TraceField::kLeftReason);
            fates[key] = !trace->m_bCleaned ? L"not chosen"
                         : reason.empty()   ? L"removed"
                                            : L"left: " + reason;
        }
        return fates;
    }

    unsigned long long Count(const wchar_t* name) {
        auto found = m_callBack.m_mapCounts.find(name);
        return found == m_callBack.m_mapCounts.end() ? 0 : found->second;
    }

    CTraceAtomPtr m_atom;
    CountingCallBack m_callBack;
};

// Chooses the traces of one profile whose entry is among entries (every one when empty).
inline std::function<bool(const CTraceData&)> Of(const std::wstring& profile,
                                                 std::vector<std::wstring> entries = {}) {
    return [profile, entries](const CTraceData& trace) {
        if (ProfileName(trace) != profile) return false;
        if (entries.empty()) return true;
        for (const std::wstring& entry : entries)
            if (Field(trace, TraceField::kEntry) == entry) return true;
        return false;
    };
}

// Every row the queries give, as text, from one database.
inline std::vector<std::string> Rows(const std::wstring& file, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(WyTest::ToUtf8(file).c_str(), &db, SQLITE_OPEN_READONLY, "win32-longpath") !=
        SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << WyTest::ToUtf8(file);
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(row);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The rows of the query that mention text.
inline std::vector<std::string> RowsWith(const std::wstring& file, const std::string& sql,
                                         const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& row : Rows(file, sql))
        if (row.find(text) != std::string::npos) found.push_back(row);
    return found;
}

// The database as its browser needs it: whole, with no row pointing at a missing one.
inline void ExpectValid(const std::wstring& file) {
    EXPECT_EQ(SqliteTest::Text(file, "PRAGMA integrity_check"), "ok") << WyTest::ToUtf8(file);
    EXPECT_EQ(Rows(file, "PRAGMA foreign_key_check").size(), 0u) << WyTest::ToUtf8(file);
}

// Whether the file's bytes hold the text anywhere (a removed row's text left in a free page).
inline bool FileHolds(const std::wstring& file, const std::string& text) {
    std::string bytes;
    return WyTest::ReadFileBytes(file, &bytes) && bytes.find(text) != std::string::npos;
}

// Where the system places a file or folder (the plain form), as the atoms learn it.
inline std::wstring FinalPathOf(const std::wstring& path) {
    HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const std::wstring final = handle == INVALID_HANDLE_VALUE ? std::wstring() : WyFinalPath::Of(handle);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return final;
}

// The keys of the downloads the browser's own copy (shared_proto_db) still holds a value of.
inline std::vector<std::string> DownloadCopies(const std::wstring& profile) {
    CLevelDbLog copies;
    const std::wstring folder = profile + L"\\shared_proto_db";
    std::vector<std::string> keys;
    if (copies.Open(folder, FinalPathOf(folder)) != CLevelDbLog::Result::kOk) {
        ADD_FAILURE() << "cannot read " << WyTest::ToUtf8(folder);
        return keys;
    }
    for (const std::string& key : copies.LoggedKeys())
        if (key.find("_download,") != std::string::npos) keys.push_back(key);
    return keys;
}

}  // namespace BrowserTest
