// UrlCacheEntries.h: visited-page entries in the prefix's URL cache for the address tests. The
// cache is one per prefix: every test names its entries with a token of its own.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <string>

namespace BrowserTest {

// "Visited: wytest@" + address, as the browser names its history entries.
inline std::wstring VisitedName(const std::wstring& address) {
    return L"Visited: wytest@" + address;
}

inline bool AddVisited(const std::wstring& address) {
    FILETIME never = {};
    return CommitUrlCacheEntryW(VisitedName(address).c_str(), nullptr, never, never,
                                NORMAL_CACHE_ENTRY | URLHISTORY_CACHE_ENTRY, nullptr, 0, nullptr,
                                nullptr) != FALSE;
}

inline bool HasVisited(const std::wstring& address) {
    DWORD size = 0;
    GetUrlCacheEntryInfoW(VisitedName(address).c_str(), nullptr, &size);
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

inline void RemoveVisited(const std::wstring& address) {
    DeleteUrlCacheEntryW(VisitedName(address).c_str());
}

}  // namespace BrowserTest
