// EnginePass.cpp: CEnginePass.
#include "EnginePass.h"

#include "CritSecLock.h"
#include "WyTraceVocabulary.h"

CEnginePass::CEnginePass(ITraceItemMgr* mgr, Watcher* watcher)
    : m_pMgr(mgr), m_pWatcher(watcher), m_hEnded(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    ::InitializeCriticalSection(&m_cs);
}

CEnginePass::~CEnginePass() {
    if (m_pMgr) {
        if (m_bRunning) Stop();
        m_pMgr->SetHostCallBack(nullptr);
    }
    ::DeleteCriticalSection(&m_cs);
}

bool CEnginePass::Start(Pass pass, const std::vector<std::wstring>& items) {
    if (m_bRunning || !m_pMgr) return false;
    m_pass = pass;
    m_vecItems = items;
    m_bStopped = false;
    {
        CCritSecLock lock(m_cs);
        m_vecBegun.clear();
    }
    ::ResetEvent(m_hEnded.get());
    m_pMgr->SetHostCallBack(this);
    m_pMgr->ClearScanItems();
    for (const std::wstring& name : m_vecItems) m_pMgr->AddScanItem(name);
    m_bRunning = (pass == kScan ? m_pMgr->StartScan() : m_pMgr->StartClean()) != FALSE;
    if (!m_bRunning) m_pMgr->SetHostCallBack(nullptr);
    return m_bRunning;
}

void CEnginePass::Stop() {
    if (!m_bRunning) return;
    m_bStopped = true;
    m_pMgr->Stop(FALSE);  // returns when the worker has ended
}

void CEnginePass::Finish() {
    if (!m_bRunning) return;
    // The final event comes before the pass's closing steps; Stop(0) waits for them.
    m_pMgr->Stop(FALSE);
    m_pMgr->SetHostCallBack(nullptr);
    m_bRunning = false;
}

std::vector<std::wstring> CEnginePass::Begun() const {
    CCritSecLock lock(m_cs);
    return m_vecBegun;
}

void STDMETHODCALLTYPE CEnginePass::OnScanBegin(const std::wstring& itemName) {
    OnBegin(itemName);
}
void STDMETHODCALLTYPE CEnginePass::OnScanEnd(const std::wstring& itemName, BOOL cancelled) {
    OnEnd(itemName, cancelled);
}
void STDMETHODCALLTYPE CEnginePass::OnCleanBegin(const std::wstring& itemName) {
    OnBegin(itemName);
}
void STDMETHODCALLTYPE CEnginePass::OnCleanEnd(const std::wstring& itemName, BOOL cancelled) {
    OnEnd(itemName, cancelled);
}

void CEnginePass::OnBegin(const std::wstring& itemName) {
    if (itemName == kTraceRootName) return;
    size_t index = 0;
    {
        CCritSecLock lock(m_cs);
        index = m_vecBegun.size();
        m_vecBegun.push_back(itemName);
    }
    if (m_pWatcher) m_pWatcher->OnItemBegun(index);
}

void CEnginePass::OnEnd(const std::wstring& itemName, BOOL cancelled) {
    if (itemName != kTraceRootName) return;
    if (cancelled) m_bStopped = true;
    ::SetEvent(m_hEnded.get());
    if (m_pWatcher) m_pWatcher->OnPassEnded(cancelled != FALSE);
}
