// TraceAtomClipbrd.cpp: CTraceAtomClipbrd, the "clipbrd" atom: the clipboard's content.
#include "TraceAtoms/TraceAtomClipbrd.h"

CTraceAtomClipbrd::CTraceAtomClipbrd() { m_nType = TRACE_CLIPBRD; }

CTraceAtomClipbrd::~CTraceAtomClipbrd() {}

BOOL CTraceAtomClipbrd::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    return CTraceAtomBase::Parse(itemName, atom);
}

// Finds nothing yet.
BOOL CTraceAtomClipbrd::Scan() {
    if (!CheckContinue()) return TRUE;
    ClearTraces();
    return TRUE;
}

// Removes nothing yet; marks the trace handled.
BOOL CTraceAtomClipbrd::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    trace->m_bCheck = FALSE;
    trace->m_bCleaned = TRUE;
    return TRUE;
}
