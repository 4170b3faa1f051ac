// TraceItemMgr.cpp: the manager's lifetime, its COM-style identity and reference count, and the
// worker's stop. The rules, the passes and the results live in the other TraceItemMgr*.cpp.
#include "TraceMgr/TraceItemMgr.h"

#include <cstring>

#include "Common/ReportQueue.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "Common/WyReportMgr.h"
#include "NoThrow.h"
#include "TraceAtoms/TraceItemAtoms.h"
#include "WyTraceVocabulary.h"

namespace {
volatile LONG g_nLiveMgr = 0;  // see CTraceItemMgr::LiveCount
}

CTraceItemMgr::CTraceItemMgr()
    : m_pHostCallBack(nullptr),
      m_nMode(PassMode::kNone),
      m_bScanning(false),
      m_bPaused(FALSE),
      m_bCancel(FALSE),
      m_pCurItem(nullptr),
      m_nRef(0),
      m_pRegister(nullptr) {
    m_root.m_strName = kTraceRootName;
    m_root.m_bGroup = TRUE;
    ::InitializeCriticalSection(&m_csCleanStat);
    // Without WyCommon.dll the manager still works; every use of m_pRegister is then skipped.
    if (auto getModule = WyCommonLib::WyRegisterGetModuleFn()) getModule(&m_pRegister);
    WyReportMgr::CReportManager::GetInstance().Init(L"");
    ::InterlockedIncrement(&g_nLiveMgr);
}

CTraceItemMgr::~CTraceItemMgr() {
    // No atom may run while the members go. The base path, not our Stop: that one waits
    // without limit, and a body that never looks at m_bStop must still be ended.
    EndThread(StopCall::kBaseOnly);

    m_setItemName.clear();
    if (m_pRegister) {
        m_pRegister->Release();
        m_pRegister = nullptr;
    }
    m_mapNotifyTick.clear();
    ::DeleteCriticalSection(&m_csCleanStat);
    m_mapCleanStat.clear();
    m_lstWork.clear();
    m_store.m_mapTrace.clear();
    m_store.m_mapScanStat.clear();
    for (auto& entry : m_mapItemAtoms) delete entry.second;  // drops one reference per atom
    m_mapItemAtoms.clear();
    // m_root frees its subtree; CBThread then releases the event and its lock.
    // The last manager lets its reports leave before the host goes: a pass spends a bounded time
    // on them at the most.
    if (::InterlockedDecrement(&g_nLiveMgr) == 0)
        CReportQueue::Instance().WaitIdle(CReportQueue::kPassBudgetMs);
}

LONG CTraceItemMgr::LiveCount() {
    return g_nLiveMgr;
}

HRESULT STDMETHODCALLTYPE CTraceItemMgr::QueryInterface(REFIID riid, void** ppv) {
    return NoThrow<HRESULT>(E_NOINTERFACE, [&]() -> HRESULT {
        if (!ppv) return E_POINTER;
        if (std::memcmp(&riid, &IID_ITraceItemMgr, sizeof(IID)) == 0) {
            *ppv = static_cast<ITraceItemMgr*>(this);
        } else if (std::memcmp(&riid, &IID_ITraceItemPresence, sizeof(IID)) == 0) {
            *ppv = static_cast<ITraceItemPresence*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    });
}

// Interlocked: a host may hand the manager to another thread of its own.
ULONG STDMETHODCALLTYPE CTraceItemMgr::AddRef() {
    return NoThrow<ULONG>(0, [this] { return ::InterlockedIncrement(&m_nRef); });
}

ULONG STDMETHODCALLTYPE CTraceItemMgr::Release() {
    return NoThrow<ULONG>(0, [this] {
        const LONG count = ::InterlockedDecrement(&m_nRef);
        if (count == 0) delete this;
        return count;
    });
}

void STDMETHODCALLTYPE CTraceItemMgr::SetStopTimeout(DWORD milliseconds) {
    NoThrow([&] { m_dwStopTimeout = milliseconds; });
}

void CTraceItemMgr::Stop() {
    const bool running = IsThreadAlive();
    CBThread::Stop();
    if (running && m_hThread && m_hThread != INVALID_HANDLE_VALUE)
        ::WaitForSingleObject(m_hThread, INFINITE);
}
