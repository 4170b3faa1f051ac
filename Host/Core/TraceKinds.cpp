// TraceKinds.cpp: WyTraceKinds. One row per trace type; a kind whose atom is new gets its name
// and, when it leaves something on disk that can be looked at, a check of its own.
#include "TraceKinds.h"

#include <windows.h>

#include "CommonLibrary.h"
#include "HostFiles.h"
#include "HostSqlite.h"
#include "RegistryValueLookup.h"
#include "TraceFormat.h"
#include "UniqueHandle.h"
#include "WyCommonApi.h"
#include "WyTraceVocabulary.h"

namespace WyTraceKinds {

namespace {

DiskCheck CheckFile(const CTraceData& trace) {
    DiskCheck check;
    std::wstring path = WyTraceFormat::Field(trace, TraceField::kFilePath);
    if (path.empty()) return check;
    path = WyHostFiles::LiteralForm(path);  // a trailing dot is looked up as written
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            check.presence = Presence::kGone;
        }
        return check;
    }
    check.presence = Presence::kStillThere;
    check.reason = WhyFileStays(path, attributes);
    return check;
}

// A registry value is looked for as the engine's registry atom removes it (in its view, by
// its counted name, never through a link key).
DiskCheck CheckRegValue(const CTraceData& trace) {
    DiskCheck check;
    const std::wstring path = WyTraceFormat::Field(trace, TraceField::kRegPath);
    auto value = trace.m_mapString.find(TraceField::kRegValue);
    if (path.empty() || value == trace.m_mapString.end()) return check;
    auto native = trace.m_mapNumber.find(TraceField::kX64Native);
    const REGSAM view =
        native != trace.m_mapNumber.end() && native->second == 1 ? KEY_WOW64_64KEY : 0;
    switch (WyRegistryValueLookup::Look(path, value->second, view)) {
        case WyRegistryValueLookup::Found::kThere:
            check.presence = Presence::kStillThere;
            check.reason = L"not removed";
            break;
        case WyRegistryValueLookup::Found::kGone: check.presence = Presence::kGone; break;
        default: break;
    }
    return check;
}

// A browser profile's trace: the engine says which it could not remove, and why.
DiskCheck CheckBrowserTrace(const CTraceData& trace) {
    DiskCheck check;
    check.reason = WyTraceFormat::Field(trace, TraceField::kLeftReason);
    check.presence = check.reason.empty() ? Presence::kGone : Presence::kStillThere;
    return check;
}

// A table the engine emptied is asked whether it still has a row, read-only, as the engine's
// scan asks it. A database that cannot be read now says nothing.
DiskCheck CheckTable(const CTraceData& trace) {
    DiskCheck check;
    const std::wstring path = WyTraceFormat::Field(trace, TraceField::kFilePath);
    const std::wstring table = WyTraceFormat::Field(trace, TraceField::kTableName);
    if (path.empty() || table.empty()) return check;
    std::wstring quoted = L"\"";
    for (wchar_t c : table) quoted += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
    quoted += L"\"";
    const WyHostSqlite::RowAnswer rows =
        WyHostSqlite::HasRow(path, L"SELECT 1 FROM " + quoted + L" LIMIT 1");
    if (rows == WyHostSqlite::RowAnswer::kUnknown) return check;
    check.presence = rows == WyHostSqlite::RowAnswer::kRow ? Presence::kStillThere : Presence::kGone;
    if (check.presence == Presence::kStillThere) check.reason = L"not removed";
    return check;
}

struct Kind {
    int type;
    const wchar_t* name;
    DiskCheck (*check)(const CTraceData& trace);  // null: nothing the host can look at
};
const Kind kKinds[] = {
    {1, L"file", CheckFile},
    {2, L"reg", CheckRegValue},
    {3, L"ini", nullptr},
    {4, L"sqlite", CheckTable},
    {5, L"xml", nullptr},
    {6, L"clipbrd", nullptr},
    {7, L"ieautocomplete", nullptr},
    {8, L"iehistoryurl", nullptr},
    {9, L"chromium", CheckBrowserTrace},
    {10, L"firefox", CheckBrowserTrace},
};

const Kind* Find(int type) {
    for (const Kind& kind : kKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

}  // namespace

std::wstring TypeName(int type) {
    const Kind* kind = Find(type);
    return kind ? kind->name : L"type " + std::to_wstring(type);
}

std::wstring WhyFileStays(const std::wstring& path, DWORD attributes) {
    UniqueFile probe(::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const DWORD error = probe ? ERROR_SUCCESS : ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return L"in use";
    if (attributes & FILE_ATTRIBUTE_READONLY) return L"read-only";
    if (error == ERROR_ACCESS_DENIED) return L"access denied";
    return L"not removed";
}

DiskCheck CheckCleaned(const CTraceData& trace) {
    const Kind* kind = Find(trace.m_nType);
    DiskCheck check = kind && kind->check ? kind->check(trace) : DiskCheck();
    // The engine says why it left what it could not remove; a look that finds it gone wins.
    const std::wstring left = WyTraceFormat::Field(trace, TraceField::kLeftReason);
    if (left.empty() || check.presence == Presence::kGone) return check;
    if (check.presence == Presence::kUnknown || check.reason == L"not removed") check.reason = left;
    check.presence = Presence::kStillThere;
    return check;
}

}  // namespace WyTraceKinds
