// TraceItemMgrEngine.cpp: the scan and clean passes on the worker thread and the callback the
// atoms report through.
#include "TraceMgr/TraceItemMgr.h"

void CTraceItemMgr::SetHostCallBack(ITraceHostCallBack* sink) { m_pHostCallBack = sink; }
void CTraceItemMgr::AddScanItem(const std::wstring&) {}
void CTraceItemMgr::ClearScanItems() {}
BOOL CTraceItemMgr::StartScan() { return FALSE; }
BOOL CTraceItemMgr::StartClean() { return FALSE; }
void CTraceItemMgr::Pause() {}
void CTraceItemMgr::Resume() {}
void CTraceItemMgr::Stop(BOOL) {}
unsigned CTraceItemMgr::ThreadMemberFunc() { return 0; }
void CTraceItemMgr::ScanImp() {}
void CTraceItemMgr::PrepareClean() {}
void CTraceItemMgr::CleanImp() {}
void CTraceItemMgr::WaitIfPaused() {}
BOOL CTraceItemMgr::IsStopped() { return FALSE; }
BOOL CTraceItemMgr::AddTraceData(const std::wstring&, const CTraceDataPtr&) { return FALSE; }
void CTraceItemMgr::OnCleanTraceData(const CTraceDataPtr&) {}
void CTraceItemMgr::SetItemCleanResult(const std::wstring&, const TraceStatMap&) {}
BOOL CTraceItemMgr::CanNotify(const std::wstring&) { return FALSE; }
