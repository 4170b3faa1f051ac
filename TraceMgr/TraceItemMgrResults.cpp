// TraceItemMgrResults.cpp: what the host reads after a pass, and the statistics it reports.
#include "TraceMgr/TraceItemMgr.h"

BOOL CTraceItemMgr::ClearItemStore() { return TRUE; }
BOOL CTraceItemMgr::GetItemResult(const std::wstring&, TraceStatMap*, BOOL) { return FALSE; }
BOOL CTraceItemMgr::GetTraceData(const std::wstring&, int, CTraceDataPtr*) { return FALSE; }
BOOL CTraceItemMgr::SetTraceDataChecked(const std::wstring&, int, BOOL) { return FALSE; }
BOOL CTraceItemMgr::SetItemChecked(const std::wstring&, BOOL) { return FALSE; }
int CTraceItemMgr::GetItemCheckState(const std::wstring&) { return 1; }
BOOL CTraceItemMgr::GetItemCleanResult(const std::wstring&, TraceStatMap*) { return FALSE; }
BOOL CTraceItemMgr::GetTotalResult(TraceStatMap*) { return TRUE; }
BOOL CTraceItemMgr::GetCurrentPath(wchar_t*, UINT) { return FALSE; }
void CTraceItemMgr::SetReportSource(unsigned short) {}
void CTraceItemMgr::ResetStoreContents() {}
void CTraceItemMgr::SumItemTotals(const std::wstring&, TraceStatMap*, bool*) {}
void CTraceItemMgr::ReportStatistics(int) {}
