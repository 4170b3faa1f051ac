// KeepPattern.cpp: CKeepPattern.
#include "KeepPattern.h"

#include <cwchar>

#include "TraceFormat.h"
#include "Wildcard.h"

bool CKeepPattern::Parse(const std::wstring& text, bool allowIndex, CKeepPattern* out,
                         std::wstring* error) {
    if (CSitePattern::IsSiteRule(text)) return ParseSite(text, out, error);
    // Item names hold no colon; a path after it may ("C:\...").
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos || colon == 0 || colon + 1 == text.size()) {
        *error = L"a keep rule is ITEM:INDEX or ITEM:GLOB, not " + text;
        return false;
    }
    CKeepPattern pattern;
    pattern.m_strText = text;
    pattern.m_strItem = text.substr(0, colon);
    const std::wstring rest = text.substr(colon + 1);
    const bool digits = rest.find_first_not_of(L"0123456789") == std::wstring::npos;
    if (digits && rest.size() <= 9) {
        if (WyWildcard::HasWildcard(pattern.m_strItem)) {
            *error = L"an index names one trace of one item: " + text + L" names no item exactly";
            return false;
        }
        if (!allowIndex) {
            *error = L"an index moves between runs; keep " + pattern.m_strItem +
                     L":GLOB (a wildcard over the path) instead of " + text;
            return false;
        }
        pattern.m_nIndex = static_cast<int>(wcstol(rest.c_str(), nullptr, 10));
    } else if (rest[0] == L'-' && rest.find_first_not_of(L"-0123456789") == std::wstring::npos) {
        *error = L"a keep rule is ITEM:INDEX or ITEM:GLOB, not " + text;
        return false;
    } else {
        pattern.m_strGlob = rest;
    }
    *out = pattern;
    return true;
}

bool CKeepPattern::ParseSite(const std::wstring& text, CKeepPattern* out, std::wstring* error) {
    CKeepPattern pattern;
    if (!CSitePattern::Parse(text, &pattern.m_site, error)) return false;
    pattern.m_strText = text;
    pattern.m_bSite = true;
    *out = pattern;
    return true;
}

bool CKeepPattern::Matches(const std::wstring& item, const CTraceData& trace) const {
    if (m_bSite) return m_site.Matches(trace);
    if (IsIndex() || !WyWildcard::Matches(m_strItem, item)) return false;
    if (WyWildcard::Matches(m_strGlob, WyTraceFormat::Describe(trace))) return true;
    for (const auto& field : trace.m_mapString)
        if (WyWildcard::Matches(m_strGlob, field.second)) return true;
    return false;
}
