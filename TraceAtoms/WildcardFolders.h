// WildcardFolders.h: CWildcardFolders, folder segments with "*" or "?" in an expanded rule path
// ("C:\Users\u\AppData\Local\Maker\App*\User Data\*\Cache"). Such a path stands for every
// folder that matches it when it is walked: listed from the fixed part (everything before the
// first segment with a wildcard), segment by segment, never through a link, and each match
// checked to lie below the fixed part where the system places it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class CWildcardFolders {
public:
    // TRUE when a segment of the path holds "*" or "?".
    static bool HasWildcard(const std::wstring& path);
    // The path up to the segment before the first one with a wildcard, without a trailing "\"
    // (a drive root keeps its "\": "C:\"); the whole path when it has no wildcard.
    static std::wstring FixedPart(const std::wstring& path);
    // Calls use(folder) for each folder the path stands for, in listing order, until use
    // returns false. A folder entry that is a link (a junction, a symbolic link, a Unix link as
    // Wine lists it) is never entered, and a match that the system places elsewhere than below
    // the fixed part is passed over. goOn is asked before each listing.
    static void ForEachMatch(const std::wstring& path,
                             const std::function<bool(const std::wstring&)>& use,
                             const std::function<bool()>& goOn);
    // Of a path found below a match of pattern, the match folder itself (as many segments as
    // the pattern has); empty when path does not lie in or below a folder the pattern matches.
    static std::wstring MatchOf(const std::wstring& pattern, const std::wstring& path);
};
