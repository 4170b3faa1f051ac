// LeftFiles.h: CLeftFiles, what is left of the files a clean handled, looked up with one listing
// of each of their folders instead of one lookup by name each: under Wine a lookup of a name
// that is gone reads its whole folder, so checking a stopped clean of many files one by one took
// minutes. A folder is listed once, when a file of it is first asked for.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <unordered_map>

#include "TraceKinds.h"

class CLeftFiles {
public:
    // Whether the file at path is still there, and if so why (asked the way a deletion asks).
    WyTraceKinds::DiskCheck Check(const std::wstring& path);

private:
    // The names of a folder, folded for a comparison without case, with their attributes.
    struct Listing {
        bool known = false;  // listed, or known not to be there
        std::unordered_map<std::wstring, DWORD> names;
    };
    const Listing& ListingOf(const std::wstring& folder);

    std::map<std::wstring, Listing> m_listings;  // by folder, folded
};
