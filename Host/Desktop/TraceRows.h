// TraceRows.h: CTraceRows, what the trace list shows of one item's traces: the rows its filter
// lets through, in the order the user sorted them. The list view asks for the rows it draws; the
// traces stay in the host's results, a row only names one.
#pragma once

#include <string>
#include <vector>

#include "TraceResults.h"

class CTraceRows {
public:
    enum Column { kTrace, kSize, kKind, kResult, kColumnCount };

    // The traces of item (null: none); the filter and the sort stay as they were.
    void Reset(ItemResult* item);
    // Rows whose path or value holds the text, without regard to case; "*" and "?" make it a
    // wildcard over the whole text. Empty: every row.
    void SetFilter(const std::wstring& filter);
    // Sorts by the column; the same column again turns the order round.
    void SortBy(Column column);

    ItemResult* Item() const { return m_pItem; }
    size_t Size() const { return m_vecShown.size(); }
    // Traces of the item the filter hides.
    size_t Hidden() const { return m_vecRows.size() - m_vecShown.size(); }
    Column SortColumn() const { return m_sortColumn; }
    bool Ascending() const { return m_bAscending; }

    TraceEntry& Entry(size_t row) const;
    std::wstring Text(size_t row, Column column) const;

private:
    struct Row {
        size_t entry;         // index into the item's traces
        std::wstring text;    // the path or value, as the console describes the trace
        std::wstring folded;  // text in lower case, for the filter
        unsigned long long size;
        bool hasSize;  // a file, whose size counts
    };

    void Apply();
    std::wstring ResultText(const TraceEntry& entry) const;

    ItemResult* m_pItem = nullptr;
    std::vector<Row> m_vecRows;      // every trace of the item, in the engine's order
    std::vector<size_t> m_vecShown;  // rows the filter lets through, sorted
    std::wstring m_strFilter;
    Column m_sortColumn = kTrace;
    bool m_bAscending = true;
};
