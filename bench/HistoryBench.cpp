// HistoryBench.cpp: the clean-history benchmark (bench/run-history drives it). 100,000 rows go
// through CWyTraceSqlite3Log::AddCleanRecord into a file of their own (committed in its batches),
// beside the floor: the same rows by bare SQLite calls in one transaction (one statement prepared
// once, bound, stepped and reset). SQLite's memory runs through the engine's memory methods;
// their count is set against sqlite3_memory_used() while the transaction is open and after the
// close.
//   HistoryBench FOLDER [ROWS]
// Prints "key=value" lines.
#include <windows.h>
#include <sqlite3.h>

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "FinalPath.h"
#include "Common/SqliteMemory.h"
#include "Common/WyTraceSqlite3Log.h"

namespace {

const char kCreate[] =
    "CREATE TABLE IF NOT EXISTS CleanHistory(IdofIndex INTEGER PRIMARY KEY AUTOINCREMENT,"
    "Type TEXT,Path TEXT,FileSize INTERGER,Version INTERGER,Time NUMERIC)";
const char kInsert[] =
    "INSERT INTO CleanHistory (Type,Path,FileSize,Version,Time) VALUES (?,?,?,?,date('now'))";

typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

std::wstring RowPath(int i) {
    wchar_t path[128];
    swprintf(path, 128, L"C:\\users\\demo\\AppData\\Local\\Temp\\session-%03d\\cache-%06d.tmp",
             i / 1000, i);
    return path;
}

void RemoveDb(const std::wstring& file) {
    WyFinalPath::DeleteFileItself(file);
    WyFinalPath::DeleteFileItself(file + L"-journal");
}

struct Timing {
    double insert = 0, commit = 0;
};

Timing EngineRun(const std::wstring& file, int rows, long long* openBytes, long long* openUsed) {
    Timing timing;
    CWyTraceSqlite3Log log(file);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < rows; ++i) {
        if (!log.AddCleanRecord("File", RowPath(i), i)) {
            fprintf(stderr, "AddCleanRecord failed at row %d\n", i);
            exit(1);
        }
    }
    const Clock::time_point inserted = Clock::now();
    *openBytes = CSqliteMemoryAccount::Process().Bytes();
    *openUsed = sqlite3_memory_used();
    log.CommitAndClose();
    const Clock::time_point committed = Clock::now();
    timing.insert = Seconds(start, inserted);
    timing.commit = Seconds(inserted, committed);
    return timing;
}

Timing FloorRun(const std::wstring& file, int rows) {
    Timing timing;
    sqlite3* db = nullptr;
    sqlite3_open16(file.c_str(), &db);
    sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < rows; ++i) {
        const std::wstring path = RowPath(i);
        sqlite3_bind_text(stmt, 1, "File", 4, SQLITE_STATIC);
        sqlite3_bind_text16(stmt, 2, path.c_str(), static_cast<int>(path.size() * 2),
                            SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 3, i);
        sqlite3_bind_int(stmt, 4, 1);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    const Clock::time_point inserted = Clock::now();
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const Clock::time_point committed = Clock::now();
    sqlite3_close(db);
    timing.insert = Seconds(start, inserted);
    timing.commit = Seconds(inserted, committed);
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: HistoryBench FOLDER [ROWS]\n");
        return 2;
    }
    wchar_t folderText[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, folderText, MAX_PATH - 1);
    const std::wstring folder = folderText;
    const int rows = argc > 2 ? atoi(argv[2]) : 100000;
    if (WySqliteMemory::PrepareSqlite() != SQLITE_OK) {
        fprintf(stderr, "the memory methods could not be installed\n");
        return 1;
    }
    CSqliteMemoryAccount& account = CSqliteMemoryAccount::Process();
    const long long startBytes = account.Bytes();
    const long long startUsed = sqlite3_memory_used();

    const std::wstring engineFile = folder + L"\\history-engine.dat";
    const std::wstring floorFile = folder + L"\\history-floor.dat";
    RemoveDb(engineFile);
    RemoveDb(floorFile);
    long long openBytes = 0, openUsed = 0;
    const Timing engine = EngineRun(engineFile, rows, &openBytes, &openUsed);
    const long long closedBytes = account.Bytes();
    const long long closedUsed = sqlite3_memory_used();
    const Timing floor = FloorRun(floorFile, rows);
    RemoveDb(engineFile);
    RemoveDb(floorFile);

    printf("rows=%d\n", rows);
    printf("engine_rows_per_s=%.0f engine_insert_s=%.3f engine_commit_s=%.3f\n",
           rows / engine.insert, engine.insert, engine.commit);
    printf("floor_rows_per_s=%.0f floor_insert_s=%.3f floor_commit_s=%.3f\n",
           rows / floor.insert, floor.insert, floor.commit);
    printf("engine_over_floor_insert=%.2f engine_over_floor_commit=%.2f\n",
           engine.insert / floor.insert, engine.commit / floor.commit);
    printf("open_count=%lld open_memory_used=%lld open_above=%lld open_live_blocks=%lld\n",
           openBytes, openUsed, openBytes - openUsed, (openBytes - openUsed) / 8);
    printf("sqlite_highwater=%lld\n", static_cast<long long>(sqlite3_memory_highwater(0)));
    printf("closed_count_delta=%lld closed_memory_used_delta=%lld\n", closedBytes - startBytes,
           closedUsed - startUsed);
    return 0;
}
