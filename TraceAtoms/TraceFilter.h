// TraceFilter.h: the named filters of the rules document, shared by every atom of the process.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

struct TraceFilterRelation;  // one entry of the relation table

// One declared filter. The constructor resolves the relation by name and folds the value once,
// so that judging a candidate looks nothing up and allocates nothing; the text fields are not
// to be changed afterwards (assign a new filter instead).
struct TraceFilter {
    TraceFilter() = default;
    TraceFilter(std::wstring column, std::wstring relation, std::wstring value, BOOL include);

    std::wstring m_strColumn;    // what the filter judges: "filename", "dirname", ...
    std::wstring m_strRelation;  // "is", "is not", "begin with", "end with", "contains", "excludes"
    std::wstring m_strValue;
    BOOL m_bInclude = FALSE;     // TRUE keeps what matches; FALSE skips it

    const TraceFilterRelation* m_pRelation = nullptr;  // null: an unknown relation
    std::wstring m_strFoldedValue;                     // m_strValue with A-Z folded to a-z
};

typedef std::map<std::wstring, TraceFilter> TraceFilterMap;

// The process-wide table, by filter name. Taking it to change counts as a change of the table.
TraceFilterMap& GetTraceFilters();
// The same table, to read.
const TraceFilterMap& TraceFilters();
// Changes with every change of the table, so that what was resolved from it can be resolved
// again.
unsigned long TraceFiltersVersion();
// Adds the <filter> children of a <filters> element to the table.
BOOL LoadFilters(const tinyxml2::XMLElement* filters);
// Applies one filter's relation to a value.
BOOL MatchFilter(const TraceFilter& filter, const wchar_t* value, BOOL* matched);
