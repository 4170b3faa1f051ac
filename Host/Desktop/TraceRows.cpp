// TraceRows.cpp: CTraceRows.
#include "TraceRows.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>

#include "TraceFormat.h"
#include "TraceKinds.h"
#include "Wildcard.h"
#include "WyTraceVocabulary.h"

void CTraceRows::Reset(ItemResult* item) {
    m_pItem = item;
    m_vecRows.clear();
    if (item) {
        m_vecRows.reserve(item->traces.size());
        for (size_t i = 0; i < item->traces.size(); ++i) {
            const CTraceData& trace = *item->traces[i].trace;
            Row row;
            row.entry = i;
            row.text = WyTraceFormat::Describe(trace);
            row.folded = WyWildcard::Fold(row.text);
            row.hasSize = WyTraceFormat::Get(trace.m_mapNumber, TraceField::kFileCount) != 0;
            row.size = WyTraceFormat::Get(trace.m_mapNumber, TraceField::kFileSize);
            m_vecRows.push_back(std::move(row));
        }
    }
    Apply();
}

void CTraceRows::SetFilter(const std::wstring& filter) {
    m_strFilter = filter;
    Apply();
}

void CTraceRows::SortBy(Column column) {
    m_bAscending = column == m_sortColumn ? !m_bAscending : true;
    m_sortColumn = column;
    Apply();
}

TraceEntry& CTraceRows::Entry(size_t row) const {
    return m_pItem->traces[m_vecRows[m_vecShown[row]].entry];
}

std::wstring CTraceRows::Text(size_t row, Column column) const {
    const Row& shown = m_vecRows[m_vecShown[row]];
    switch (column) {
        case kTrace: return shown.text;
        case kSize: return shown.hasSize ? WyTraceFormat::HumanSize(shown.size) : std::wstring();
        case kKind: return WyTraceKinds::TypeName(Entry(row).trace->m_nType);
        case kResult: return ResultText(Entry(row));
        default: return std::wstring();
    }
}

// The console's note after a trace ("  [left in place: in use]"), without its brackets.
std::wstring CTraceRows::ResultText(const TraceEntry& entry) const {
    if (entry.fate == TraceFate::kRemoved) return L"removed";
    std::wstring note = WyTraceResults::Note(entry);
    // Unticked by the user rather than by a keep rule: the console's summary counts it kept.
    if (note.empty() && entry.fate == TraceFate::kKept) return L"kept";
    const size_t open = note.find(L'[');
    if (open == std::wstring::npos || note.back() != L']') return note;
    return note.substr(open + 1, note.size() - open - 2);
}

void CTraceRows::Apply() {
    m_vecShown.clear();
    const std::wstring filter = WyWildcard::Fold(m_strFilter);
    const bool wild = WyWildcard::HasWildcard(filter);
    for (size_t i = 0; i < m_vecRows.size(); ++i) {
        const std::wstring& text = m_vecRows[i].folded;
        if (filter.empty() ||
            (wild ? WyWildcard::Matches(filter, text) : text.find(filter) != std::wstring::npos))
            m_vecShown.push_back(i);
    }
    const bool ascending = m_bAscending;
    auto order = [ascending](const auto& x, const auto& y) { return ascending ? x < y : y < x; };
    if (m_sortColumn == kSize) {
        std::stable_sort(m_vecShown.begin(), m_vecShown.end(), [&](size_t a, size_t b) {
            return order(m_vecRows[a].size, m_vecRows[b].size);
        });
        return;
    }
    // Text in the order Explorer gives names: numbers by value ("d2" before "d10"), case aside.
    auto logical = [ascending](const std::wstring& x, const std::wstring& y) {
        const int sign = ::StrCmpLogicalW(x.c_str(), y.c_str());
        return ascending ? sign < 0 : sign > 0;
    };
    if (m_sortColumn == kTrace) {
        std::stable_sort(m_vecShown.begin(), m_vecShown.end(), [&](size_t a, size_t b) {
            return logical(m_vecRows[a].text, m_vecRows[b].text);
        });
        return;
    }
    // Kind and result: their words, made once per row rather than once per comparison.
    std::vector<std::wstring> keys(m_vecRows.size());
    for (size_t row : m_vecShown) {
        const TraceEntry& entry = m_pItem->traces[m_vecRows[row].entry];
        keys[row] = m_sortColumn == kKind ? WyTraceKinds::TypeName(entry.trace->m_nType)
                                          : ResultText(entry);
    }
    std::stable_sort(m_vecShown.begin(), m_vecShown.end(),
                     [&](size_t a, size_t b) { return logical(keys[a], keys[b]); });
}
