// SkipListEntries.cpp: SkipListEntries.
#include "TraceAtoms/SkipListEntries.h"

#include <cwchar>
#include <ctime>

namespace SkipListEntries {

namespace {

const wchar_t kDateFormat[] = L"%04d-%02d-%02dT%02d:%02d:%02dZ";

bool IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// "2024-05-01T12:00:00Z" as seconds since 1970 (UTC); 0 when it is not such a date.
long long ReadDate(const std::wstring& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    wchar_t zone = 0;
    if (swscanf(text.c_str(), L"%4d-%2d-%2dT%2d:%2d:%2d%lc", &year, &month, &day, &hour, &minute,
                &second, &zone) != 7 ||
        zone != L'Z')
        return 0;
    struct tm utc = {};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    const long long seconds = _mkgmtime64(&utc);
    return seconds > 0 ? seconds : 0;
}

}  // namespace

std::wstring MakeLine(const std::wstring& path, long long now) {
    const __time64_t time = now;
    struct tm utc = {};
    if (_gmtime64_s(&utc, &time) != 0) return path;
    wchar_t date[32];
    swprintf(date, 32, kDateFormat, utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
             utc.tm_min, utc.tm_sec);
    return path + L'\t' + date;
}

std::vector<Entry> Parse(const wchar_t* text) {
    std::vector<Entry> entries;
    for (const wchar_t* line = text; line && *line;) {
        const wchar_t* end = line;
        while (*end && !IsLineBreak(*end)) ++end;
        if (end > line) {
            Entry entry;
            entry.line.assign(line, end);
            const size_t tab = entry.line.find(L'\t');
            entry.path = entry.line.substr(0, tab);
            if (tab != std::wstring::npos) entry.added = ReadDate(entry.line.substr(tab + 1));
            if (!entry.path.empty()) entries.push_back(std::move(entry));
        }
        line = *end ? end + 1 : end;
    }
    return entries;
}

std::unordered_set<std::wstring> Paths(const std::vector<Entry>& entries) {
    std::unordered_set<std::wstring> paths;
    for (const Entry& entry : entries) paths.insert(entry.path);
    return paths;
}

bool IsStale(const Entry& entry, long long now, long long listWritten,
             bool (*exists)(const std::wstring& path)) {
    const long long added = entry.added ? entry.added : listWritten;
    if (added && now - added > kKeepSeconds) return true;
    return exists && !exists(entry.path);
}

}  // namespace SkipListEntries
