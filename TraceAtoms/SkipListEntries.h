// SkipListEntries.h: the entries of the skip list ("tracelist.drt", a list file of WyCommon.dll:
// one entry a line). An entry is the full path of what a clean could not remove, then a tab and
// when that happened ("C:\...\a.tmp<TAB>2024-05-01T12:00:00Z", UTC). A path holds no tab, so
// the path stays a whole line's start that a search for it finds; an entry of an older writer
// has no date. An entry whose file is gone, or that is more than seven days old, is dropped by
// the next scan, so that the list never hides a file for ever.
#pragma once

#include <windows.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace SkipListEntries {

const long long kKeepSeconds = 7 * 24 * 3600;

struct Entry {
    std::wstring line;    // as stored
    std::wstring path;    // up to the tab
    long long added = 0;  // seconds since 1970 (UTC); 0 when the entry has no date
};

// The line to store for path, dated now.
std::wstring MakeLine(const std::wstring& path, long long now);
// The entries of a list text, in order; empty lines are no entries.
std::vector<Entry> Parse(const wchar_t* text);
// The paths of the entries.
std::unordered_set<std::wstring> Paths(const std::vector<Entry>& entries);
// Whether the entry is to be dropped: added more than seven days before now (an entry without
// a date: when the list was last written that long ago), or its file is gone (exists answers
// for a path).
bool IsStale(const Entry& entry, long long now, long long listWritten,
             bool (*exists)(const std::wstring& path));

}  // namespace SkipListEntries
