// SitePattern.cpp: CSitePattern.
#include "SitePattern.h"

#include "TraceFormat.h"
#include "Wildcard.h"
#include "WyTraceVocabulary.h"

const wchar_t CSitePattern::kPrefix[] = L"site:";

bool CSitePattern::IsSiteRule(const std::wstring& text) {
    const std::wstring prefix = kPrefix;
    return WyWildcard::Fold(text.substr(0, prefix.size())) == prefix;
}

bool CSitePattern::Parse(const std::wstring& text, CSitePattern* out, std::wstring* error) {
    std::wstring host = text.substr(wcslen(kPrefix));
    while (!host.empty() && host.back() == L'.') host.pop_back();
    if (host.empty() || host.find_first_of(L"/\\: ") != std::wstring::npos) {
        *error = L"a site to keep is site:HOST, a host name that may hold wildcards "
                 L"(site:*.mybank.com), not " + text;
        return false;
    }
    out->m_strHost = host;
    return true;
}

bool CSitePattern::Matches(const std::wstring& site) const {
    if (site.empty()) return false;
    if (WyWildcard::Matches(m_strHost, site)) return true;
    // "*.mybank.com" names the bank's own host too.
    return m_strHost.compare(0, 2, L"*.") == 0 && WyWildcard::Matches(m_strHost.substr(2), site);
}

bool CSitePattern::Matches(const CTraceData& trace) const {
    return Matches(WyTraceFormat::Field(trace, TraceField::kSite));
}
