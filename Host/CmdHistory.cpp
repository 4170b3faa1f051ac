// CmdHistory.cpp: "wytrace history": the newest rows of the clean-history database, read-only.
// The file names no item: a row shows its number, date, kind, where the trace was and its size.
#include <windows.h>
#include <sqlite3.h>

#include <cwchar>
#include <string>
#include <vector>

#include "HostCommand.h"
#include "HostOutput.h"
#include "HostPaths.h"
#include "HostJson.h"
#include "TraceFormat.h"

namespace {

const wchar_t kDatabaseName[] = L"Tracecleanlist.dat";  // in the data folder
const int kDefaultLimit = 50;
const int kBusyTimeoutMs = 5000;  // the engine holds the file only while a clean commits
const char kNewestRows[] =
    "SELECT IdofIndex, Time, Type, Path, FileSize, Version FROM CleanHistory "
    "ORDER BY IdofIndex DESC LIMIT ?1";

struct HistoryRow {
    long long id = 0;
    std::wstring time, type, path;
    long long size = 0;
    long long version = 0;
};

bool ParseLimit(const std::wstring& text, int* limit) {
    if (text.empty()) {
        *limit = kDefaultLimit;
        return true;
    }
    if (text.size() > 9 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    *limit = static_cast<int>(wcstol(text.c_str(), nullptr, 10));
    return *limit > 0;
}

std::wstring Column16(sqlite3_stmt* stmt, int column) {
    const void* text = sqlite3_column_text16(stmt, column);
    if (!text) return std::wstring();
    return std::wstring(static_cast<const wchar_t*>(text),
                        static_cast<size_t>(sqlite3_column_bytes16(stmt, column)) / 2);
}

// Owns the read-only connection; closed after its statement.
class CHistoryReader {
public:
    ~CHistoryReader() {
        sqlite3_finalize(m_pStmt);
        sqlite3_close(m_pDb);
    }
    // SQLite's code; SQLITE_OK with the rows read (none when the file has no table yet).
    int Read(const std::wstring& file, int limit, std::vector<HistoryRow>* rows) {
        int code = sqlite3_open_v2(ToUtf8(file).c_str(), &m_pDb, SQLITE_OPEN_READONLY,
                                   "win32-longpath");
        if (code != SQLITE_OK) return code;
        sqlite3_busy_timeout(m_pDb, kBusyTimeoutMs);
        code = sqlite3_prepare_v2(m_pDb, kNewestRows, -1, &m_pStmt, nullptr);
        if (code != SQLITE_OK) return HasTable() ? code : SQLITE_OK;
        sqlite3_bind_int(m_pStmt, 1, limit);
        while ((code = sqlite3_step(m_pStmt)) == SQLITE_ROW) {
            HistoryRow row;
            row.id = sqlite3_column_int64(m_pStmt, 0);
            row.time = Column16(m_pStmt, 1);
            row.type = Column16(m_pStmt, 2);
            row.path = Column16(m_pStmt, 3);
            row.size = sqlite3_column_int64(m_pStmt, 4);
            row.version = sqlite3_column_int64(m_pStmt, 5);
            rows->push_back(row);
        }
        return code == SQLITE_DONE ? SQLITE_OK : code;
    }
    std::wstring Error() const {
        return m_pDb ? FromUtf8(sqlite3_errmsg(m_pDb)) : std::wstring(L"out of memory");
    }

private:
    bool HasTable() {
        sqlite3_stmt* stmt = nullptr;
        bool found = true;  // when even the schema cannot be read, report that error
        if (sqlite3_prepare_v2(m_pDb,
                               "SELECT count(*) FROM sqlite_master WHERE name='CleanHistory'",
                               -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            found = sqlite3_column_int(stmt, 0) > 0;
        }
        sqlite3_finalize(stmt);
        return found;
    }

    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pStmt = nullptr;
};

void PrintJson(const std::wstring& file, const std::vector<HistoryRow>& rows) {
    WyHostJson::Value json;
    json["database"] = file;
    json["rows"] = WyHostJson::Value::array();
    for (const HistoryRow& row : rows) {
        WyHostJson::Value one;
        one["id"] = row.id;
        one["time"] = row.time;
        one["type"] = row.type;
        one["path"] = row.path;
        one["size"] = row.size;
        one["version"] = row.version;
        json["rows"].push_back(std::move(one));
    }
    CHostOutput::Out().Write(FromUtf8(WyHostJson::Dump(json)) + L"\n");
}

void PrintTable(const std::wstring& file, const std::vector<HistoryRow>& rows) {
    CHostOutput& out = CHostOutput::Out();
    out.Line(L"history: " + file);
    if (rows.empty()) {
        out.Line(L"no cleans recorded");
        return;
    }
    for (const HistoryRow& row : rows) {
        wchar_t lead[64];
        swprintf(lead, 64, L"%6lld  %-10ls  %-7ls ", row.id, row.time.c_str(), row.type.c_str());
        std::wstring line = lead + row.path;
        if (row.size > 0)
            line += L"  (" + WyTraceFormat::HumanSize(static_cast<unsigned long long>(row.size)) +
                    L")";
        out.Line(line);
    }
    wchar_t count[64];
    swprintf(count, 64, L"%u newest row(s)", static_cast<unsigned>(rows.size()));
    out.Line(count);
}

}  // namespace

int RunHistory(const CHostArgs& args) {
    int limit = kDefaultLimit;
    if (!ParseLimit(args.m_strLimit, &limit)) {
        CHostOutput::Err().Line(L"wytrace history: --limit wants a whole number above 0, not " +
                                args.m_strLimit);
        return kExitUsage;
    }
    const std::wstring file = WyHostPaths::DataFile(kDatabaseName);
    const DWORD attributes = file.empty() ? INVALID_FILE_ATTRIBUTES
                                          : ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // Nothing is created: a missing file is a machine that has not cleaned yet.
        if (args.m_bJson) {
            PrintJson(file, {});
        } else {
            CHostOutput::Out().Line(file.empty()
                                        ? L"no clean history: the data folder is unknown"
                                        : L"no clean history: " + file + L" does not exist");
        }
        return kExitOk;
    }
    std::vector<HistoryRow> rows;
    CHistoryReader reader;
    const int code = reader.Read(file, limit, &rows);
    if (code != SQLITE_OK) {
        CHostOutput::Err().Line(L"wytrace history: cannot read " + file + L": " + reader.Error());
        return kExitFailed;
    }
    if (args.m_bJson) {
        PrintJson(file, rows);
    } else {
        PrintTable(file, rows);
    }
    return kExitOk;
}
