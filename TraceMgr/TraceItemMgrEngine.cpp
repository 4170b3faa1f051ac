// TraceItemMgrEngine.cpp: the scan and clean passes on the worker thread, the host's controls
// of a pass (start, pause, resume, stop), and the callback the atoms report through.
#include "Common/CleanHistorySink.h"
#include "CritSecLock.h"
#include "Common/TraceReportSink.h"
#include "Common/WyLog.h"
#include "TraceAtoms/TraceItemAtoms.h"
#include "TraceMgr/LastCleanTime.h"
#include "TraceMgr/TraceItemMgr.h"
#include "WyTraceVocabulary.h"

namespace {

const wchar_t kLogSource[] = L"TraceMgr/TraceItemMgr";
const DWORD kNotifyIntervalMs = 50;

enum PassMode { kModeScan = 1, kModeClean = 2 };
enum RunKind { kRunScan = 402, kRunClean = 403 };

// The host's events of each pass kind, indexed by "clean".
struct PassEvents {
    void (STDMETHODCALLTYPE ITraceHostCallBack::*begin)(const std::wstring&);
    void (STDMETHODCALLTYPE ITraceHostCallBack::*end)(const std::wstring&, BOOL);
};
const PassEvents kPassEvents[2] = {
    {&ITraceHostCallBack::OnScanBegin, &ITraceHostCallBack::OnScanEnd},
    {&ITraceHostCallBack::OnCleanBegin, &ITraceHostCallBack::OnCleanEnd},
};

RunTimingRecord StartRecord(RunKind kind) {
    RunTimingRecord record = {};
    record.kind = kind;
    record.start = ::GetTickCount();
    return record;
}

void OfferRecord(RunTimingRecord& record) {
    record.end = ::GetTickCount();
    TraceReports::Sink().OfferRunTiming(record);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Host side

void STDMETHODCALLTYPE CTraceItemMgr::SetHostCallBack(ITraceHostCallBack* sink) {
    m_pHostCallBack = sink;
}

void STDMETHODCALLTYPE CTraceItemMgr::AddScanItem(const std::wstring& name) {
    if (IsPassRunning()) return;
    m_lstWork.push_back(name);
}

void STDMETHODCALLTYPE CTraceItemMgr::ClearScanItems() {
    if (IsPassRunning()) return;
    m_lstWork.clear();
}

void CTraceItemMgr::EndPreviousPass() {
    // What Start would do anyway; done first so that a worker that has not yet read m_nMode
    // cannot run the new pass's kind, and a finishing clean cannot clear the new one's flag.
    if (IsThreadAlive()) Stop();
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::StartScan() {
    if (m_bScanning) return FALSE;
    EndPreviousPass();
    m_bScanning = true;
    m_nMode = kModeScan;
    m_bCancel = FALSE;
    if (Start()) return TRUE;
    // No worker will clear it: without this every later scan would be refused.
    m_bScanning = false;
    return FALSE;
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::StartClean() {
    EndPreviousPass();
    m_bCleaning = true;
    m_nMode = kModeClean;
    m_bCancel = FALSE;
    if (Start()) return TRUE;
    m_bCleaning = false;
    return FALSE;
}

void STDMETHODCALLTYPE CTraceItemMgr::Pause() {
    m_bPaused = TRUE;
    CBThread::Suspend();
}

// Also the worker base's Resume: its Stop wakes a paused body through here.
void STDMETHODCALLTYPE CTraceItemMgr::Resume() {
    CBThread::Resume();
    m_bPaused = FALSE;
}

void STDMETHODCALLTYPE CTraceItemMgr::Stop(BOOL closeThread) {
    m_bCancel = TRUE;
    if (m_bPaused) Resume();
    if (closeThread)
        CBThread::StopAndClose();
    else
        Stop();
}

// ---------------------------------------------------------------------------------------------
// Worker side

unsigned CTraceItemMgr::ThreadMemberFunc() {
    static const wchar_t kFunction[] = L"CTraceItemMgr::ThreadMemberFunc";
    switch (m_nMode) {
    case kModeScan:
        LogTrace(kLogSource, __LINE__, kFunction,
                 L"CTraceItemMgr::ThreadMemberFunc:ScanBegin; time : %d", ::GetTickCount());
        ScanImp();
        LogTrace(kLogSource, __LINE__, kFunction,
                 L"CTraceItemMgr::ThreadMemberFunc:ScanEnd; time : %d", ::GetTickCount());
        break;
    case kModeClean:
        LogTrace(kLogSource, __LINE__, kFunction,
                 L"CTraceItemMgr::ThreadMemberFunc:CleanBegin; time : %d", ::GetTickCount());
        CleanImp();
        LogTrace(kLogSource, __LINE__, kFunction,
                 L"CTraceItemMgr::ThreadMemberFunc:CleanEnd; time : %d", ::GetTickCount());
        break;
    default:
        break;
    }
    return 0;
}

void CTraceItemMgr::SendBegin(bool clean, const std::wstring& name) {
    ITraceHostCallBack* sink = m_pHostCallBack;
    if (sink) (sink->*kPassEvents[clean].begin)(name);
}

void CTraceItemMgr::SendEnd(bool clean, const std::wstring& name) {
    ITraceHostCallBack* sink = m_pHostCallBack;
    if (sink) (sink->*kPassEvents[clean].end)(name, m_bCancel);
}

void CTraceItemMgr::RunWorkList(bool clean) {
    for (const std::wstring& name : m_lstWork) {
        if (m_bStop || m_bCancel) break;
        SendBegin(clean, name);
        auto found = m_mapItemAtoms.find(name);
        if (found != m_mapItemAtoms.end() && found->second) {
            if (clean)
                CleanItem(name, *found->second);
            else
                ScanItem(name, *found->second);
        }
        SendEnd(clean, name);
    }
}

void CTraceItemMgr::ScanItem(const std::wstring& name, TraceItemAtoms& item) {
    m_pCurItem = &item;
    LogTrace(kLogSource, __LINE__, L"CTraceItemMgr::ScanImp", L"scan item %s", name.c_str());
    item.SetCallBack(AsCallBack());
    // No stop check between atoms: each atom checks IsStopped itself.
    for (const CTraceAtomPtr& atom : item.m_vecAtom) {
        if (!atom) break;
        item.m_pCurrent = atom.get();
        atom->Scan();
        item.m_pCurrent = nullptr;
    }
    m_pCurItem = nullptr;
}

void CTraceItemMgr::CleanItem(const std::wstring& name, TraceItemAtoms& item) {
    // Every atom gets the totals as they stood before the item's clean began.
    TraceStatMap totals;
    {
        CCritSecLock lock(m_csCleanStat);
        auto found = m_mapCleanStat.find(name);
        if (found != m_mapCleanStat.end()) totals = found->second;
    }
    m_pCurItem = &item;
    item.SetCallBack(AsCallBack());
    for (const CTraceAtomPtr& atom : item.m_vecAtom) {
        if (!atom) break;
        item.m_pCurrent = atom.get();
        BOOL goOn = atom->Clean(totals);
        item.m_pCurrent = nullptr;
        if (!goOn) break;
    }
    m_pCurItem = nullptr;
}

void CTraceItemMgr::ScanImp() {
    RunTimingRecord record = StartRecord(kRunScan);
    m_store.ResetContents();
    UpdateLastCleanTime();

    SendBegin(false, kTraceRootName);
    RunWorkList(false);
    SendEnd(false, kTraceRootName);
    m_bScanning = false;

    SumScanTotals(&record);
    OfferRecord(record);
    ReportStatistics(kModeScan);
}

void CTraceItemMgr::PrepareClean() {
    CCritSecLock lock(m_csCleanStat);
    m_mapCleanStat.clear();
    for (const std::wstring& name : m_lstWork) {
        m_mapNotifyTick[name] = 0;
        TraceStatMap totals;  // an unknown item keeps these empty
        m_store.SumVisibleTraces(name, &totals);
        m_mapCleanStat[name] = totals;
    }
    if (m_pRegister) m_pRegister->OnCleanPrepared();
}

void CTraceItemMgr::CleanImp() {
    RunTimingRecord record = StartRecord(kRunClean);
    PrepareClean();
    SendBegin(true, kTraceRootName);
    {
        // What was due to be cleaned, measured before any trace goes.
        CCritSecLock lock(m_csCleanStat);
        ReportStatistics(kModeClean);
        SumRunTotals(m_mapCleanStat, &record);
    }

    RunWorkList(true);

    SendEnd(true, kTraceRootName);
    // Whether or not a host listens: the rows of a clean that ran belong in the history.
    CleanHistory::Sink().CommitAndClose();
    OfferRecord(record);
    m_bCleaning = false;
}

// ---------------------------------------------------------------------------------------------
// ITraceMgrCallBack (worker thread)

void STDMETHODCALLTYPE CTraceItemMgr::WaitIfPaused() {
    if (m_event.m_bReset) ::WaitForSingleObject(m_event.m_hEvent, INFINITE);
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::IsStopped() {
    return m_bStop;
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::AddTraceData(const std::wstring& itemName,
                                                   const CTraceDataPtr& trace) {
    return m_store.AddTrace(itemName, trace);
}

void STDMETHODCALLTYPE CTraceItemMgr::OnCleanTraceData(const CTraceDataPtr& trace) {
    if (!trace || trace->m_nType != TRACE_REG || !m_pRegister) return;
    const auto& strings = trace->m_mapString;
    auto path = strings.find(TraceField::kRegPath);
    auto value = strings.find(TraceField::kRegValue);
    if (path == strings.end() || value == strings.end()) return;
    m_pRegister->NotifyRegValueClean(path->second.c_str(), value->second.c_str(), trace->m_mapNumber.count(L"x64native") && trace->m_mapNumber.at(L"x64native") == 1 ? KEY_WOW64_64KEY : 0);
}

void STDMETHODCALLTYPE CTraceItemMgr::SetItemCleanResult(const std::wstring& itemName,
                                                         const TraceStatMap& totals) {
    CCritSecLock lock(m_csCleanStat);
    m_mapCleanStat[itemName] = totals;
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::CanNotify(const std::wstring& itemName) {
    const DWORD now = ::GetTickCount();
    DWORD& last = m_mapNotifyTick[itemName];
    if (last != 0 && now - last < kNotifyIntervalMs) return FALSE;
    last = now;
    return TRUE;
}
