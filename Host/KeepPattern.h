// KeepPattern.h: CKeepPattern, one "keep this" rule: ITEM:INDEX (a trace of the last scan's
// listing, which the host finds again by its key) or ITEM:GLOB (a wildcard over the trace's path
// or value). ITEM may itself be a wildcard, "*" for every item; an index names one trace of one
// item.
#pragma once

#include <string>

#include "WyTraceClear.h"

class CKeepPattern {
public:
    // false with *error set for a text that is neither form (an index only where allowIndex).
    static bool Parse(const std::wstring& text, bool allowIndex, CKeepPattern* out,
                      std::wstring* error);

    bool IsIndex() const { return m_nIndex >= 0; }
    int Index() const { return m_nIndex; }
    const std::wstring& Item() const { return m_strItem; }
    const std::wstring& Text() const { return m_strText; }
    // Whether the trace of the item falls under this rule (a wildcard rule only).
    bool Matches(const std::wstring& item, const CTraceData& trace) const;

private:
    std::wstring m_strText;  // as the user wrote it
    std::wstring m_strItem;
    std::wstring m_strGlob;
    int m_nIndex = -1;
};
