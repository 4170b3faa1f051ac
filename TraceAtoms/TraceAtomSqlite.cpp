// TraceAtomSqlite.cpp: CTraceAtomSqlite, the "sqlite" atom: tables of SQLite databases found by the file walk.
#include "TraceAtoms/TraceAtomSqlite.h"

CTraceAtomSqlite::CTraceAtomSqlite() { m_nType = TRACE_SQLITE; }

CTraceAtomSqlite::~CTraceAtomSqlite() {}

BOOL CTraceAtomSqlite::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    return CTraceAtomFile::Parse(itemName, atom);
}

// Makes no trace of the file yet.
void CTraceAtomSqlite::OnFileFound(const std::wstring&, unsigned long long) {}

// Removes nothing yet; marks the trace handled.
BOOL CTraceAtomSqlite::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    trace->m_bCheck = FALSE;
    trace->m_bCleaned = TRUE;
    return TRUE;
}
