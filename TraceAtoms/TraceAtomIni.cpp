// TraceAtomIni.cpp: CTraceAtomIni, the "ini" atom: entries of INI files found by the file walk.
#include "TraceAtoms/TraceAtomIni.h"

CTraceAtomIni::CTraceAtomIni() { m_nType = TRACE_INI; }

CTraceAtomIni::~CTraceAtomIni() {}

BOOL CTraceAtomIni::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    return CTraceAtomFile::Parse(itemName, atom);
}

// Makes no trace of the file yet.
void CTraceAtomIni::OnFileFound(const std::wstring&, unsigned long long) {}

// Removes nothing yet; marks the trace handled.
BOOL CTraceAtomIni::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    trace->m_bCheck = FALSE;
    trace->m_bCleaned = TRUE;
    return TRUE;
}
