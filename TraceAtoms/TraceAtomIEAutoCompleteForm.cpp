// TraceAtomIEAutoCompleteForm.cpp: CTraceAtomIEAutoCompleteForm, the "ieautocomplete" atom: the browser's stored form entries.
#include "TraceAtoms/TraceAtomIEAutoCompleteForm.h"

CTraceAtomIEAutoCompleteForm::CTraceAtomIEAutoCompleteForm() { m_nType = TRACE_IEAUTOCOMPLETE; }

CTraceAtomIEAutoCompleteForm::~CTraceAtomIEAutoCompleteForm() {}

BOOL CTraceAtomIEAutoCompleteForm::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    return CTraceAtomBase::Parse(itemName, atom);
}

// Finds nothing yet.
BOOL CTraceAtomIEAutoCompleteForm::Scan() {
    if (!CheckContinue()) return TRUE;
    ClearTraces();
    return TRUE;
}

// Removes nothing yet; marks the trace handled.
BOOL CTraceAtomIEAutoCompleteForm::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    trace->m_bCheck = FALSE;
    trace->m_bCleaned = TRUE;
    return TRUE;
}
