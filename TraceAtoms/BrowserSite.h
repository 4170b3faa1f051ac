// BrowserSite.h: the site (host) a browser's record belongs to, read from its address, its
// cookie host or its reversed host, the same way for every table, so that a scan and its clean
// always group the same rows. Hosts come out in lower case, without user, port or a final dot.
#pragma once

#include <string>

namespace WyBrowserSite {

// The scheme and host of an address ("https", "www.example.org"); the host is empty for an
// address without one (file:///C:/x, about:blank). FALSE, with both untouched, for text that
// is no address.
bool SplitUrl(const std::wstring& url, std::wstring* scheme, std::wstring* host);
// The site of an address: its host, or "scheme:" for an address without a host ("file:");
// empty for text that is no address.
std::wstring OfUrl(const std::wstring& url);
// The site of a cookie's host (".example.org" and "example.org" are one site).
std::wstring OfCookieHost(const std::wstring& host);
// What the clean history and the host show of a site: "https://www.example.org", or "file:"
// for the local files.
std::wstring Entry(const std::wstring& scheme, const std::wstring& site);

}  // namespace WyBrowserSite
