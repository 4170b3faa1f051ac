// KeepPattern.h: CKeepPattern, one "keep this" rule: ITEM:INDEX (a trace of this run's listing),
// ITEM:GLOB (a wildcard over the trace's path or value) or site:HOST (a site of every browser's
// history and cookies). ITEM may itself be a wildcard, "*" for every item.
#pragma once

#include <string>

#include "SitePattern.h"
#include "WyTraceClear.h"

class CKeepPattern {
public:
    // false with *error set for a text that is neither form (an index only where allowIndex).
    static bool Parse(const std::wstring& text, bool allowIndex, CKeepPattern* out,
                      std::wstring* error);

    bool IsIndex() const { return m_nIndex >= 0; }
    const std::wstring& Text() const { return m_strText; }
    // Whether the trace at index of the item falls under this rule.
    bool Matches(const std::wstring& item, int index, const CTraceData& trace) const;

private:
    static bool ParseSite(const std::wstring& text, CKeepPattern* out, std::wstring* error);

    std::wstring m_strText;  // as the user wrote it
    std::wstring m_strItem;
    std::wstring m_strGlob;
    int m_nIndex = -1;
    bool m_bSite = false;  // a site to keep
    CSitePattern m_site;
};
