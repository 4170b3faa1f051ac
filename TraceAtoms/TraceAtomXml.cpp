// TraceAtomXml.cpp: CTraceAtomXml, the "xml" atom: nodes and attributes of XML files found by the file walk.
#include "TraceAtoms/TraceAtomXml.h"

CTraceAtomXml::CTraceAtomXml() { m_nType = TRACE_XML; }

CTraceAtomXml::~CTraceAtomXml() {}

BOOL CTraceAtomXml::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    return CTraceAtomFile::Parse(itemName, atom);
}

// Makes no trace of the file yet.
void CTraceAtomXml::OnFileFound(const std::wstring&, unsigned long long) {}

// Removes nothing yet; marks the trace handled.
BOOL CTraceAtomXml::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    trace->m_bCheck = FALSE;
    trace->m_bCleaned = TRUE;
    return TRUE;
}
