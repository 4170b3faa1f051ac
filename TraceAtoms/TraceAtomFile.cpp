// TraceAtomFile.cpp: the "file" atom (being filled in; this first form only keeps the tree
// linking for the atoms that derive from it).
#include "TraceAtoms/TraceAtomFile.h"

CTraceAtomFile::CTraceAtomFile()
    : m_nLevel(0xFFFFFFFF), m_pszSkipList(nullptr), m_bKeyFlag(TRUE) {
    m_nType = TRACE_FILE;
    ::InitializeCriticalSection(&m_csSkipList);
}

CTraceAtomFile::~CTraceAtomFile() {
    delete[] m_pszSkipList;
    ::DeleteCriticalSection(&m_csSkipList);
}

BOOL CTraceAtomFile::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    return CTraceAtomBase::Parse(itemName, atom);
}

BOOL CTraceAtomFile::Scan() { return TRUE; }

BOOL CTraceAtomFile::Clean(const TraceStatMap& itemTotals) {
    return CTraceAtomBase::Clean(itemTotals);
}

BOOL CTraceAtomFile::CleanTrace(CTraceData*) { return FALSE; }

void CTraceAtomFile::OnFileFound(const std::wstring&, unsigned long long) {}

BOOL CTraceAtomFile::WalkPass(BOOL) { return TRUE; }
void CTraceAtomFile::WalkFolder(const std::wstring&, DWORD) {}
BOOL CTraceAtomFile::IsFileWanted(const std::wstring&) { return FALSE; }
BOOL CTraceAtomFile::FillFileTrace(CTraceData*, const std::wstring&, unsigned long long) {
    return FALSE;
}
void CTraceAtomFile::LoadSkipList() {}
BOOL CTraceAtomFile::DeleteTraceFile(const std::wstring&) { return FALSE; }
BOOL CTraceAtomFile::ClearIEHistory() { return FALSE; }
void CTraceAtomFile::RunOnHiddenDesktop() {}
