// TraceFilter.h: the named filters of the rules document, shared by every atom of the process.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

struct TraceFilter {
    std::wstring m_strColumn;    // what the filter judges: "filename", "dirname", ...
    std::wstring m_strRelation;  // "is", "is not", "begin with", "end with", "contains", "excludes"
    std::wstring m_strValue;
    BOOL m_bInclude;             // TRUE keeps what matches; FALSE skips it
};

typedef std::map<std::wstring, TraceFilter> TraceFilterMap;

// The process-wide table, by filter name.
TraceFilterMap& GetTraceFilters();
// Adds the <filter> children of a <filters> element to the table.
BOOL LoadFilters(const tinyxml2::XMLElement* filters);
// Applies one filter's relation to a value.
BOOL MatchFilter(const TraceFilter& filter, const wchar_t* value, BOOL* matched);
