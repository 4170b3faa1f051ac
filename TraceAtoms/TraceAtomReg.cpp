// TraceAtomReg.cpp: CTraceAtomReg, the "reg" atom: registry values and keys under a rule key.
#include "TraceAtoms/TraceAtomReg.h"

CTraceAtomReg::CTraceAtomReg() { m_nType = TRACE_REG; }

CTraceAtomReg::~CTraceAtomReg() {}

BOOL CTraceAtomReg::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    return CTraceAtomBase::Parse(itemName, atom);
}

// Finds nothing yet.
BOOL CTraceAtomReg::Scan() {
    if (!CheckContinue()) return TRUE;
    ClearTraces();
    return TRUE;
}

// Removes nothing yet; marks the trace handled.
BOOL CTraceAtomReg::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    trace->m_bCheck = FALSE;
    trace->m_bCleaned = TRUE;
    return TRUE;
}
