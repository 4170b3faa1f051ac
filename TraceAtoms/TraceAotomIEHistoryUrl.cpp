// TraceAotomIEHistoryUrl.cpp: CTraceAotomIEHistoryUrl, the "iehistoryurl" atom: the browser's typed addresses and visited pages.
#include "TraceAtoms/TraceAotomIEHistoryUrl.h"

CTraceAotomIEHistoryUrl::CTraceAotomIEHistoryUrl() { m_nType = TRACE_IEHISTORYURL; }

CTraceAotomIEHistoryUrl::~CTraceAotomIEHistoryUrl() {}

BOOL CTraceAotomIEHistoryUrl::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    return CTraceAtomBase::Parse(itemName, atom);
}

// Finds nothing yet.
BOOL CTraceAotomIEHistoryUrl::Scan() {
    if (!CheckContinue()) return TRUE;
    ClearTraces();
    return TRUE;
}

// Removes nothing yet; marks the trace handled.
BOOL CTraceAotomIEHistoryUrl::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    trace->m_bCheck = FALSE;
    trace->m_bCleaned = TRUE;
    return TRUE;
}
