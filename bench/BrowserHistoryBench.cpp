// BrowserHistoryBench.cpp: the browser history benchmark (bench/run-browser-history drives it).
// Two copies of one Chromium profile whose History (the browser's own schema) holds 100,000
// visits (or VISITS) of 1,000 sites, with the segments, visited links, search terms and
// annotations that hang on them. The engine's "chromium" atom scans the first and cleans the
// history of every site but ten; the floor deletes the same rows from the second by bare
// SQLite calls: one DELETE a table prepared once, bound, stepped and reset for each row, in one
// transaction with secure_delete on, as the engine's clean has it. Both copies must hold the
// same rows afterwards.
//   BrowserHistoryBench FOLDER SCHEMA.sql [VISITS]
// Prints "key=value" lines.
#include <windows.h>
#include <sqlite3.h>
#include <tinyxml2.h>

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "Common/SqliteMemory.h"
#include "TraceAtoms/ITraceMgrCallBack.h"
#include "TraceAtoms/TraceItemAtoms.h"
#include "WyTraceVocabulary.h"

namespace {

typedef std::chrono::steady_clock Clock;
const int kSites = 1000;
const int kKeptSites = 10;
const int kUrlsPerSite = 10;

double Seconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

std::string Utf8(const std::wstring& text) {
    std::string out(static_cast<size_t>(text.size() * 3 + 1), '\0');
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0],
                                          static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(bytes > 0 ? static_cast<size_t>(bytes - 1) : 0);
    return out;
}

bool Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return true;
    fprintf(stderr, "SQLite: %s\n", error ? error : "?");
    sqlite3_free(error);
    return false;
}

// A profile "Default" below userData whose History holds the visits of the sites.
bool MakeProfile(const std::wstring& userData, const std::string& schema, int visits) {
    CreateDirectoryW(userData.c_str(), nullptr);
    CreateDirectoryW((userData + L"\\Default").c_str(), nullptr);
    const std::wstring history = userData + L"\\Default\\History";
    DeleteFileW(history.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Utf8(history).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return false;
    bool ok = Exec(db, schema) &&
              Exec(db, "INSERT INTO meta(key,value) VALUES('version','70'),"
                       "('last_compatible_version','16')") &&
              Exec(db, "BEGIN");
    sqlite3_stmt* url = nullptr;
    sqlite3_stmt* visit = nullptr;
    sqlite3_stmt* context = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO urls(id,url,title,visit_count,typed_count,last_visit_time) "
                           "VALUES(?1,?2,?3,?4,1,13443350000000000)", -1, &url, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO visits(id,url,visit_time,from_visit,transition,segment_id) "
                           "VALUES(?1,?2,?3,?4,805306368,?2)", -1, &visit, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO context_annotations(visit_id,context_annotation_flags) "
                           "VALUES(?1,0)", -1, &context, nullptr);
    const int urls = kSites * kUrlsPerSite;
    const int perUrl = visits / urls;
    int visitId = 0;
    for (int u = 1; ok && u <= urls; ++u) {
        const int site = (u - 1) / kUrlsPerSite;
        char text[160];
        snprintf(text, sizeof(text), "https://www.site%04d.example/page/%d?q=private+words+%d", site,
                 u, u);
        sqlite3_bind_int(url, 1, u);
        sqlite3_bind_text(url, 2, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(url, 3, text + 8, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(url, 4, perUrl);
        ok = sqlite3_step(url) == SQLITE_DONE;
        sqlite3_reset(url);
        for (int v = 0; ok && v < perUrl; ++v) {
            ++visitId;
            sqlite3_bind_int(visit, 1, visitId);
            sqlite3_bind_int(visit, 2, u);
            sqlite3_bind_int64(visit, 3, 13443350000000000LL + visitId);
            sqlite3_bind_int(visit, 4, v ? visitId - 1 : 0);
            ok = sqlite3_step(visit) == SQLITE_DONE;
            sqlite3_reset(visit);
            sqlite3_bind_int(context, 1, visitId);
            ok = ok && sqlite3_step(context) == SQLITE_DONE;
            sqlite3_reset(context);
        }
    }
    sqlite3_finalize(url);
    sqlite3_finalize(visit);
    sqlite3_finalize(context);
    ok = ok &&
         Exec(db, "INSERT INTO segments(id,name,url_id) SELECT id, url, id FROM urls") &&
         Exec(db, "INSERT INTO segment_usage(id,segment_id,time_slot,visit_count) SELECT id, id, "
                  "13443321600000000, visit_count FROM urls") &&
         Exec(db, "INSERT INTO keyword_search_terms(keyword_id,url_id,term,normalized_term) "
                  "SELECT 18, id, 'private words ' || id, 'private words ' || id FROM urls") &&
         Exec(db, "INSERT INTO visited_links(id,link_url_id,top_level_url,frame_url,visit_count) "
                  "SELECT id, id, url, url, 1 FROM urls") &&
         Exec(db, "COMMIT");
    sqlite3_close(db);
    const std::string state = "{\"profile\":{\"info_cache\":{\"Default\":{}}}}";
    HANDLE file = CreateFileW((userData + L"\\Local State").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ok = ok && file != INVALID_HANDLE_VALUE &&
         WriteFile(file, state.data(), static_cast<DWORD>(state.size()), &written, nullptr);
    CloseHandle(file);
    return ok;
}

// The engine: the atom's scan, then the clean of every site but the kept ones.
bool EngineRun(const std::wstring& userData, double* scan, double* clean, size_t* traces) {
    const std::string xml = "<atom type=\"chromium\" path=\"" + Utf8(userData) + "\" data=\"history\"/>";
    tinyxml2::XMLDocument doc;
    CTraceAtomPtr atom;
    WyBench::NullCallBack callBack;
    if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS || !CreateTraceAtom(L"chromium", &atom) ||
        !atom->Parse(L"bench", doc.FirstChildElement("atom")))
        return false;
    atom->m_pCallBack = &callBack;
    const Clock::time_point start = Clock::now();
    atom->Scan();
    const Clock::time_point scanned = Clock::now();
    *traces = atom->m_vecTrace.size();
    for (const CTraceDataPtr& trace : atom->m_vecTrace) {
        const std::wstring site = trace->m_mapString[TraceField::kSite];
        wchar_t kept[32];
        for (int i = 0; i < kKeptSites; ++i) {
            swprintf(kept, 32, L"www.site%04d.example", i);
            if (site == kept) trace->m_bCheck = FALSE;
        }
    }
    atom->Clean(TraceStatMap());
    const Clock::time_point cleaned = Clock::now();
    *scan = Seconds(start, scanned);
    *clean = Seconds(scanned, cleaned);
    for (const CTraceDataPtr& trace : atom->m_vecTrace) {
        if (trace->m_bCleaned && !trace->m_mapString[TraceField::kLeftReason].empty()) return false;
    }
    return true;
}

// The floor: the same rows by bare DELETEs, one per row, in one transaction.
bool FloorRun(const std::wstring& history, double* seconds, long long* rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Utf8(history).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    const int firstUrl = kKeptSites * kUrlsPerSite + 1;
    // Each table's rows of the removed sites, known before the clock starts.
    const struct {
        const char* select;
        const char* remove;
    } tables[] = {
        {"SELECT visit_id FROM context_annotations WHERE visit_id IN (SELECT id FROM visits WHERE url >= ?1)",
         "DELETE FROM context_annotations WHERE visit_id=?1"},
        {"SELECT id FROM visits WHERE url >= ?1", "DELETE FROM visits WHERE id=?1"},
        {"SELECT rowid FROM keyword_search_terms WHERE url_id >= ?1",
         "DELETE FROM keyword_search_terms WHERE rowid=?1"},
        {"SELECT id FROM segment_usage WHERE segment_id >= ?1", "DELETE FROM segment_usage WHERE id=?1"},
        {"SELECT id FROM segments WHERE url_id >= ?1", "DELETE FROM segments WHERE id=?1"},
        {"SELECT id FROM visited_links WHERE link_url_id >= ?1", "DELETE FROM visited_links WHERE id=?1"},
        {"SELECT id FROM urls WHERE id >= ?1", "DELETE FROM urls WHERE id=?1"},
    };
    std::vector<std::vector<long long>> ids(sizeof(tables) / sizeof(tables[0]));
    for (size_t t = 0; t < ids.size(); ++t) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, tables[t].select, -1, &select, nullptr);
        sqlite3_bind_int(select, 1, firstUrl);
        while (sqlite3_step(select) == SQLITE_ROW) ids[t].push_back(sqlite3_column_int64(select, 0));
        sqlite3_finalize(select);
    }
    const Clock::time_point start = Clock::now();
    bool ok = Exec(db, "PRAGMA secure_delete=ON") && Exec(db, "BEGIN IMMEDIATE");
    *rows = 0;
    for (size_t t = 0; ok && t < ids.size(); ++t) {
        sqlite3_stmt* remove = nullptr;
        sqlite3_prepare_v2(db, tables[t].remove, -1, &remove, nullptr);
        for (long long id : ids[t]) {
            sqlite3_bind_int64(remove, 1, id);
            ok = ok && sqlite3_step(remove) == SQLITE_DONE;
            sqlite3_reset(remove);
            ++*rows;
        }
        sqlite3_finalize(remove);
    }
    ok = ok && Exec(db, "COMMIT");
    *seconds = Seconds(start, Clock::now());
    sqlite3_close(db);
    return ok;
}

// Rows left in each table, to tell that both removed the same.
std::string Left(const std::wstring& history) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Utf8(history).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string left;
    for (const char* table : {"urls", "visits", "segments", "segment_usage", "keyword_search_terms",
                              "visited_links", "context_annotations"}) {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &count, nullptr);
        sqlite3_step(count);
        left += std::string(left.empty() ? "" : ",") + table + ":" +
                std::to_string(sqlite3_column_int64(count, 0));
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return left;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: BrowserHistoryBench FOLDER SCHEMA.sql [VISITS]\n");
        return 2;
    }
    const int visits = argc > 3 ? atoi(argv[3]) : 100000;
    wchar_t text[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, text, MAX_PATH - 1);
    const std::wstring folder = text;
    std::string schema;
    FILE* file = fopen(argv[2], "rb");
    if (!file) {
        fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), file)) > 0;) schema.append(buffer, n);
    fclose(file);
    if (WySqliteMemory::PrepareSqlite() != SQLITE_OK) return 1;

    const std::wstring engine = folder + L"\\engine", floor = folder + L"\\floor";
    CreateDirectoryW(engine.c_str(), nullptr);
    CreateDirectoryW(floor.c_str(), nullptr);
    const Clock::time_point made = Clock::now();
    if (!MakeProfile(engine + L"\\User Data", schema, visits) ||
        !MakeProfile(floor + L"\\User Data", schema, visits)) {
        fprintf(stderr, "the profiles could not be made\n");
        return 1;
    }
    const double makeSeconds = Seconds(made, Clock::now());
    double scan = 0, clean = 0, floorSeconds = 0;
    size_t traces = 0;
    long long rows = 0;
    if (!EngineRun(engine + L"\\User Data", &scan, &clean, &traces) ||
        !FloorRun(floor + L"\\User Data\\Default\\History", &floorSeconds, &rows)) {
        fprintf(stderr, "a run failed\n");
        return 1;
    }
    const std::string engineLeft = Left(engine + L"\\User Data\\Default\\History");
    const std::string floorLeft = Left(floor + L"\\User Data\\Default\\History");
    printf("visits=%d sites=%d kept_sites=%d traces=%u rows_deleted=%lld make_s=%.3f\n", visits,
           kSites, kKeptSites, static_cast<unsigned>(traces), rows, makeSeconds);
    printf("engine_scan_s=%.3f engine_clean_s=%.3f floor_delete_s=%.3f\n", scan, clean, floorSeconds);
    printf("engine_clean_over_floor=%.2f engine_scan_and_clean_over_floor=%.2f\n",
           clean / floorSeconds, (scan + clean) / floorSeconds);
    printf("same_rows_left=%s left=%s\n", engineLeft == floorLeft ? "yes" : "no", engineLeft.c_str());
    if (engineLeft != floorLeft) printf("floor_left=%s\n", floorLeft.c_str());
    return engineLeft == floorLeft ? 0 : 1;
}
