// SitePattern.h: CSitePattern, a site to keep ("site:*.mybank.com"): a host wildcard over the
// site of every browser's history and cookie traces, whatever their item. "*.mybank.com" keeps
// mybank.com itself as well as every host below it.
#pragma once

#include <string>

#include "WyTraceClear.h"

class CSitePattern {
public:
    static const wchar_t kPrefix[];  // "site:"

    // TRUE for a keep rule's text that names a site.
    static bool IsSiteRule(const std::wstring& text);
    // false with *error for a site rule without a host.
    static bool Parse(const std::wstring& text, CSitePattern* out, std::wstring* error);

    bool Matches(const std::wstring& site) const;
    // Whether the trace is a site's (history, cookies) and its site matches.
    bool Matches(const CTraceData& trace) const;

private:
    std::wstring m_strHost;  // the wildcard, as written after the prefix
};
