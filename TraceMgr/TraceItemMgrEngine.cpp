// TraceItemMgrEngine.cpp: the scan and clean passes on the worker thread, the host's controls
// of a pass (start, pause, resume, stop), and the callback the atoms report through.
#include <new>
#include <set>

#include "Common/CleanHistorySink.h"
#include "CritSecLock.h"
#include "Common/TraceReportSink.h"
#include "Common/WyLog.h"
#include "TraceAtoms/KnownFolderNames.h"
#include "TraceAtoms/TraceItemAtoms.h"
#include "TraceMgr/LastCleanTime.h"
#include "TraceMgr/TraceItemMgr.h"
#include "NoThrow.h"
#include "WyTraceVocabulary.h"

namespace {

const wchar_t kLogSource[] = L"TraceMgr/TraceItemMgr";
const DWORD kNotifyIntervalMs = 50;

typedef CTraceItemMgr::PassMode PassMode;
enum RunKind { kRunScan = 402, kRunClean = 403 };

// The host's events of a pass kind.
struct PassEvents {
    void (STDMETHODCALLTYPE ITraceHostCallBack::*begin)(const std::wstring&);
    void (STDMETHODCALLTYPE ITraceHostCallBack::*end)(const std::wstring&, BOOL);
};
const PassEvents kScanEvents = {&ITraceHostCallBack::OnScanBegin,
                                &ITraceHostCallBack::OnScanEnd};
const PassEvents kCleanEvents = {&ITraceHostCallBack::OnCleanBegin,
                                 &ITraceHostCallBack::OnCleanEnd};

const PassEvents& EventsOf(PassMode mode) {
    return mode == PassMode::kClean ? kCleanEvents : kScanEvents;
}

// Tells the register module of a registry value about to be removed, by the name's counted
// length where the module takes one. A module that takes only a text is told of a name only
// when the text names it: one holding a NUL would name another value, whose backup would be
// wrong.
void NotifyRegValue(IWyRegisterModule* module, const std::wstring& path,
                    const std::wstring& value, DWORD view) {
    IWyRegisterModule2* counted = nullptr;
    if (SUCCEEDED(module->QueryInterface(IID_IWyRegisterModule2,
                                         reinterpret_cast<void**>(&counted))) &&
        counted) {
        counted->NotifyRegValueCleanCounted(path.c_str(), value.data(),
                                            static_cast<DWORD>(value.size()), view);
        counted->Release();
    } else if (value.find(L'\0') == std::wstring::npos) {
        module->NotifyRegValueClean(path.c_str(), value.c_str(), view);
    }
}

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
    NoThrow([&] { m_pHostCallBack = sink; });
}

void STDMETHODCALLTYPE CTraceItemMgr::AddScanItem(const std::wstring& name) {
    NoThrow([&] {
        if (!IsPassRunning()) m_lstWork.push_back(name);
    });
}

void STDMETHODCALLTYPE CTraceItemMgr::ClearScanItems() {
    NoThrow([&] {
        if (!IsPassRunning()) m_lstWork.clear();
    });
}

void CTraceItemMgr::EndPreviousPass() {
    // What Start would do anyway; done first so that a worker that has not yet read m_nMode
    // cannot run the new pass's kind, and a finishing clean cannot clear the new one's flag.
    if (IsThreadAlive()) Stop();
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::StartScan() {
    return NoThrow(FALSE, [this]() -> BOOL {
        if (m_bScanning) return FALSE;
        EndPreviousPass();
        m_bScanning = true;
        m_nMode = PassMode::kScan;
        m_bCancel = FALSE;
        m_bOutOfMemory = false;
        if (Start()) return TRUE;
        // No worker will clear it: without this every later scan would be refused.
        m_bScanning = false;
        return FALSE;
    });
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::StartClean() {
    return NoThrow(FALSE, [this]() -> BOOL {
        EndPreviousPass();
        m_bCleaning = true;
        m_nMode = PassMode::kClean;
        m_bCancel = FALSE;
        m_bOutOfMemory = false;
        if (Start()) return TRUE;
        m_bCleaning = false;
        return FALSE;
    });
}

void STDMETHODCALLTYPE CTraceItemMgr::Pause() {
    NoThrow([this] {
        m_bPaused = TRUE;
        CBThread::Suspend();
    });
}

// Also the worker base's Resume: its Stop wakes a paused body through here.
void STDMETHODCALLTYPE CTraceItemMgr::Resume() {
    NoThrow([this] {
        CBThread::Resume();
        m_bPaused = FALSE;
    });
}

void STDMETHODCALLTYPE CTraceItemMgr::Stop(BOOL closeThread) {
    NoThrow([&] {
        m_bCancel = TRUE;
        if (m_bPaused) Resume();
        if (closeThread)
            CBThread::StopAndClose();
        else
            Stop();
    });
}

// ---------------------------------------------------------------------------------------------
// Worker side

unsigned CTraceItemMgr::ThreadMemberFunc() {
    static const wchar_t kFunction[] = L"CTraceItemMgr::ThreadMemberFunc";
    switch (m_nMode) {
    case PassMode::kScan:
        LogTrace(kLogSource, __LINE__, kFunction,
                 L"CTraceItemMgr::ThreadMemberFunc:ScanBegin; time : %d", ::GetTickCount());
        ScanImp();
        LogTrace(kLogSource, __LINE__, kFunction,
                 L"CTraceItemMgr::ThreadMemberFunc:ScanEnd; time : %d", ::GetTickCount());
        break;
    case PassMode::kClean:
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

void CTraceItemMgr::SendBegin(PassMode mode, const std::wstring& name) {
    ITraceHostCallBack* sink = m_pHostCallBack;
    if (sink) (sink->*EventsOf(mode).begin)(name);
}

void CTraceItemMgr::SendEnd(PassMode mode, const std::wstring& name) {
    ITraceHostCallBack* sink = m_pHostCallBack;
    if (sink) (sink->*EventsOf(mode).end)(name, m_bCancel);
}

void CTraceItemMgr::RunWorkList(PassMode mode) {
    // An item named twice runs once (its traces are found, removed and recorded once), though
    // each naming gets its events.
    std::set<std::wstring> run;
    for (const std::wstring& name : m_lstWork) {
        if (m_bStop || m_bCancel) break;
        SendBegin(mode, name);
        auto found = m_mapItemAtoms.find(name);
        if (found != m_mapItemAtoms.end() && found->second && run.insert(name).second) {
            if (mode == PassMode::kClean)
                CleanItem(name, *found->second);
            else
                ScanItem(name, *found->second);
        }
        SendEnd(mode, name);
    }
}

template <typename Body>
void CTraceItemMgr::RunPassBody(Body&& body) {
    if (NoThrow(std::forward<Body>(body))) return;
    // Cut short: the host is told so by the end events, and nothing runs any more.
    m_bCancel = TRUE;
    m_pCurItem = nullptr;
}

void CTraceItemMgr::ResetTraces() {
    m_store.ResetContents();
    DropAtomTraces();
}

void CTraceItemMgr::DropAtomTraces() {
    for (auto& entry : m_mapItemAtoms)
        if (entry.second) entry.second->ClearTraces();
}

void CTraceItemMgr::ScanItem(const std::wstring& name, TraceItemAtoms& item) {
    m_pCurItem = &item;
    LogTrace(kLogSource, __LINE__, L"CTraceItemMgr::ScanImp", L"scan item %s", name.c_str());
    item.SetCallBack(AsCallBack());
    // An item whose program is not on this machine offers nothing, and says so in its totals.
    if (!item.BeginScan()) {
        m_store.SetScanCount(name, TraceField::kAbsent, 1);
        m_pCurItem = nullptr;
        return;
    }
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
    // Only what the host can still see and select: the store may have dropped traces that the
    // atoms found (a later scan, a forgotten store, a scan that never reached the item).
    item.KeepTraces(m_store.ListedTraces(name));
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

// A pass ends the same way whether its body returns or throws: the root end event, the flag
// cleared, the closing steps (each on its own, so one failing does not skip the others).
void CTraceItemMgr::ScanImp() {
    NoThrow([] { TraceReports::Sink().BeginPass(); });
    RunTimingRecord record = StartRecord(kRunScan);
    RunPassBody([&] {
        CKnownFolderNames::Forget();  // this scan sees the user's folders as they are now
        ResetTraces();
        UpdateLastCleanTime();
        SendBegin(PassMode::kScan, kTraceRootName);
        RunWorkList(PassMode::kScan);
    });
    NoThrow([this] { SendEnd(PassMode::kScan, kTraceRootName); });
    m_bScanning = false;

    NoThrow([&] {
        SumScanTotals(&record);
        OfferRecord(record);
    });
    NoThrow([this] { ReportStatistics(PassMode::kScan); });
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
    NoThrow([] { TraceReports::Sink().BeginPass(); });
    RunTimingRecord record = StartRecord(kRunClean);
    RunPassBody([&] {
        PrepareClean();
        SendBegin(PassMode::kClean, kTraceRootName);
        {
            // What was due to be cleaned, measured before any trace goes.
            CCritSecLock lock(m_csCleanStat);
            ReportStatistics(PassMode::kClean);
            SumRunTotals(m_mapCleanStat, &record);
        }
        RunWorkList(PassMode::kClean);
    });
    NoThrow([this] { SendEnd(PassMode::kClean, kTraceRootName); });
    // Whether or not a host listens: the rows of a clean that ran belong in the history.
    NoThrow([] { CleanHistory::Sink().CommitAndClose(); });
    NoThrow([&] { OfferRecord(record); });
    m_bCleaning = false;
}

// ---------------------------------------------------------------------------------------------
// ITraceMgrCallBack (worker thread)

void STDMETHODCALLTYPE CTraceItemMgr::WaitIfPaused() {
    NoThrow([this] {
        if (m_event.m_bReset) ::WaitForSingleObject(m_event.m_hEvent, INFINITE);
    });
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::IsStopped() {
    return NoThrow(TRUE, [this]() -> BOOL { return m_bStop || m_bOutOfMemory; });
}

template <typename Keep>
BOOL CTraceItemMgr::KeepFound(Keep&& keep) {
    return NoThrow(FALSE, [&]() -> BOOL {
        try {
            return keep();
        } catch (const std::bad_alloc&) {
            OnOutOfMemory();  // not kept: the pass stops rather than go on without it
            return FALSE;
        }
    });
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::AddTraceData(const std::wstring& itemName,
                                                   const CTraceDataPtr& trace) {
    return KeepFound([&] { return m_store.AddTrace(itemName, trace); });
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::AddTraceBatch(
    const std::wstring& itemName, const std::shared_ptr<CFileTraceBatch>& batch) {
    return KeepFound([&] { return m_store.AddBatch(itemName, batch); });
}

void STDMETHODCALLTYPE CTraceItemMgr::AppendBatchTraces(const std::wstring& itemName,
                                                        const void* owner,
                                                        std::vector<CTraceDataPtr>* out) {
    if (!out) return;
    NoThrow([&] {
        try {
            m_store.AppendBatchTraces(itemName, owner, out);
        } catch (const std::bad_alloc&) {
            OnOutOfMemory();  // the clean stops before the traces that could not be made
        }
    });
}

void STDMETHODCALLTYPE CTraceItemMgr::OnOutOfMemory() {
    NoThrow([this] {
        if (m_bOutOfMemory) return;
        m_bOutOfMemory = true;
        m_bCancel = TRUE;  // the end events tell the host the pass did not run to its end
        LogTrace(kLogSource, __LINE__, L"CTraceItemMgr::OnOutOfMemory",
                 L"out of memory: the pass stops with the traces found so far");
    });
}

void STDMETHODCALLTYPE CTraceItemMgr::AddItemCount(const std::wstring& itemName,
                                                   const wchar_t* statistic,
                                                   unsigned long long count) {
    if (!statistic) return;
    NoThrow([&] { m_store.AddToScanTotal(itemName, statistic, count); });
}

void STDMETHODCALLTYPE CTraceItemMgr::OnCleanTraceData(const CTraceDataPtr& trace) {
    NoThrow([&] {
        if (!trace || trace->m_nType != TRACE_REG || !m_pRegister) return;
        const auto& strings = trace->m_mapString;
        auto path = strings.find(TraceField::kRegPath);
        auto value = strings.find(TraceField::kRegValue);
        if (path == strings.end() || value == strings.end()) return;
        // The view the value lives in, so the register module backs up the right one.
        auto native = trace->m_mapNumber.find(TraceField::kX64Native);
        const DWORD view =
            native != trace->m_mapNumber.end() && native->second == 1 ? KEY_WOW64_64KEY : 0;
        NotifyRegValue(m_pRegister, path->second, value->second, view);
    });
}

void STDMETHODCALLTYPE CTraceItemMgr::SetItemCleanResult(const std::wstring& itemName,
                                                         const TraceStatMap& totals) {
    NoThrow([&] {
        CCritSecLock lock(m_csCleanStat);
        m_mapCleanStat[itemName] = totals;
    });
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::CanNotify(const std::wstring& itemName) {
    return NoThrow(FALSE, [&]() -> BOOL {
        const DWORD now = ::GetTickCount();
        DWORD& last = m_mapNotifyTick[itemName];
        if (last != 0 && now - last < kNotifyIntervalMs) return FALSE;
        last = now;
        return TRUE;
    });
}
