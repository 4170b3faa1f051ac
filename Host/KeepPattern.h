// KeepPattern.h: CKeepPattern, one "keep this" rule: ITEM:INDEX (a trace of the last scan's
// listing, which the host finds again by its key), ITEM:GLOB (a wildcard over the trace's path
// or value) or site:HOST (a site of every browser's history and cookies). ITEM may itself be a
// wildcard, "*" for every item; an index names one trace of one item.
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
    bool IsSite() const { return m_bSite; }
    int Index() const { return m_nIndex; }
    const std::wstring& Item() const { return m_strItem; }
    const std::wstring& Text() const { return m_strText; }
    // Whether the trace of the item falls under this rule (a wildcard rule only).
    bool Matches(const std::wstring& item, const CTraceData& trace) const;

private:
    static bool ParseSite(const std::wstring& text, CKeepPattern* out, std::wstring* error);

    std::wstring m_strText;  // as the user wrote it
    std::wstring m_strItem;
    std::wstring m_strGlob;
    int m_nIndex = -1;
    bool m_bSite = false;  // a site to keep
    CSitePattern m_site;
};
