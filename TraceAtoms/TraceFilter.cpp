// TraceFilter.cpp: the named filters of the rules document.
#include "TraceAtoms/TraceFilter.h"

TraceFilterMap& GetTraceFilters() {
    static TraceFilterMap table;
    return table;
}
BOOL LoadFilters(const tinyxml2::XMLElement*) { return FALSE; }
BOOL MatchFilter(const TraceFilter&, const wchar_t*, BOOL*) { return FALSE; }
