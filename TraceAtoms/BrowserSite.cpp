// BrowserSite.cpp: WyBrowserSite.
#include "TraceAtoms/BrowserSite.h"

namespace WyBrowserSite {

namespace {

bool IsSchemeChar(wchar_t c, bool first) {
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) return true;
    return !first && ((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.');
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

// The host of an authority ("user:pw@Host.Example:8080"): no user, no port, no final dot.
std::wstring HostOfAuthority(const std::wstring& authority) {
    std::wstring host = authority.substr(authority.rfind(L'@') + 1);  // npos + 1 is 0
    if (!host.empty() && host[0] == L'[') {
        const size_t close = host.find(L']');
        host = close == std::wstring::npos ? std::wstring() : host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(L':'));
    }
    while (!host.empty() && host.back() == L'.') host.pop_back();
    return Lower(host);
}

}  // namespace

bool SplitUrl(const std::wstring& url, std::wstring* scheme, std::wstring* host) {
    const size_t colon = url.find(L':');
    if (colon == 0 || colon == std::wstring::npos) return false;
    for (size_t i = 0; i < colon; ++i) {
        if (!IsSchemeChar(url[i], i == 0)) return false;
    }
    std::wstring foundHost;
    if (url.compare(colon + 1, 2, L"//") == 0) {
        const size_t start = colon + 3;
        const size_t end = url.find_first_of(L"/?#\\", start);
        foundHost = HostOfAuthority(url.substr(start, end == std::wstring::npos ? end : end - start));
    }
    *scheme = Lower(url.substr(0, colon));
    *host = foundHost;
    return true;
}

std::wstring OfUrl(const std::wstring& url) {
    std::wstring scheme, host;
    if (!SplitUrl(url, &scheme, &host)) return std::wstring();
    return host.empty() ? scheme + L":" : host;
}

std::wstring OfCookieHost(const std::wstring& host) {
    std::wstring site = host;
    while (!site.empty() && site[0] == L'.') site.erase(0, 1);
    return HostOfAuthority(site);
}

std::wstring Entry(const std::wstring& scheme, const std::wstring& site) {
    if (!site.empty() && site.back() == L':') return site;
    return scheme.empty() ? site : scheme + L"://" + site;
}

}  // namespace WyBrowserSite
