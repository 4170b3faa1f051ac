// HostSqlite.cpp: WyHostSqlite.
#include "HostSqlite.h"

#include <sqlite3.h>

#include "HostOutput.h"

namespace WyHostSqlite {

namespace {

const int kBusyTimeoutMs = 200;

}  // namespace

RowAnswer HasRow(const std::wstring& path, const std::wstring& query) {
    sqlite3* db = nullptr;
    RowAnswer answer = RowAnswer::kUnknown;
    if (sqlite3_open_v2(ToUtf8(path).c_str(), &db, SQLITE_OPEN_READONLY, "win32-longpath") ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare16_v2(db, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            const int step = sqlite3_step(stmt);
            answer = step == SQLITE_ROW    ? RowAnswer::kRow
                     : step == SQLITE_DONE ? RowAnswer::kNoRow
                                           : RowAnswer::kUnknown;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return answer;
}

}  // namespace WyHostSqlite
