// CmdHistory.cpp: "wytrace history": the newest rows of the clean-history database, read-only.
#include <windows.h>
#include <sqlite3.h>

#include <cwchar>
#include <string>
#include <vector>

#include "HistoryReader.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "HostPaths.h"
#include "HostJson.h"
#include "TraceFormat.h"

namespace {

const int kDefaultLimit = 50;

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
    const std::wstring file = CHistoryReader::DatabasePath();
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
