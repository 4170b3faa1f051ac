// TraceAtomBase.cpp: the shared part of every atom.
#include "TraceAtoms/TraceAtomBase.h"

CTraceAtomBase::CTraceAtomBase()
    : m_nRef(0), m_pCallBack(nullptr), m_nType(0), m_strOs(L"all"), m_dwProgressTick(0) {
    m_szProgress[0] = L'\0';
}
CTraceAtomBase::~CTraceAtomBase() { ClearTraces(); }
BOOL CTraceAtomBase::Parse(const std::wstring& itemName, const tinyxml2::XMLElement*) {
    m_strName = itemName;
    return TRUE;
}
BOOL CTraceAtomBase::Clean(const TraceStatMap& itemTotals) {
    m_mapStat = itemTotals;
    return TRUE;
}
BOOL CTraceAtomBase::CheckContinue() { return TRUE; }
void CTraceAtomBase::ClearTraces() { m_vecTrace.clear(); }
BOOL CTraceAtomBase::AddTrace(CTraceData* trace) {
    m_vecTrace.push_back(CTraceDataPtr(trace));
    return TRUE;
}
void CTraceAtomBase::ReportStat(BOOL) {}
BOOL CTraceAtomBase::IsProgressDue() { return TRUE; }
void CTraceAtomBase::SetProgress(const wchar_t*) {}
BOOL CTraceAtomBase::IsOsMatch() { return TRUE; }
BOOL CTraceAtomBase::ParseFilterList(const wchar_t*) { return FALSE; }
BOOL CTraceAtomBase::CheckFilter(const wchar_t*, const wchar_t*, BOOL* pass) {
    if (pass) *pass = TRUE;
    return TRUE;
}
void CTraceAtomBase::SaveCleanHistory(CTraceData*) {}
