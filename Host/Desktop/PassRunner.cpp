// PassRunner.cpp: CPassRunner.
#include "PassRunner.h"

#include "WyTraceVocabulary.h"

CPassRunner::~CPassRunner() {
    if (!m_pMgr) return;
    if (m_bRunning) Stop();
    m_pMgr->SetHostCallBack(nullptr);
}

bool CPassRunner::Start(Pass pass, const std::vector<std::wstring>& items) {
    if (m_bRunning || !m_pMgr) return false;
    m_pass = pass;
    m_vecItems = items;
    m_nBegun = 0;
    m_bStopped = false;
    m_pMgr->SetHostCallBack(this);
    m_pMgr->ClearScanItems();
    for (const std::wstring& name : m_vecItems) m_pMgr->AddScanItem(name);
    m_bRunning = pass == kScan ? m_pMgr->StartScan() != FALSE : m_pMgr->StartClean() != FALSE;
    if (!m_bRunning) m_pMgr->SetHostCallBack(nullptr);
    return m_bRunning;
}

void CPassRunner::Stop() {
    if (!m_bRunning) return;
    m_bStopped = true;
    m_pMgr->Stop(FALSE);
}

void CPassRunner::Finish() {
    // The final event comes before the pass's closing steps; Stop(0) waits for them.
    m_pMgr->Stop(FALSE);
    m_pMgr->SetHostCallBack(nullptr);
    m_bRunning = false;
}

void STDMETHODCALLTYPE CPassRunner::OnScanBegin(const std::wstring& itemName) {
    OnBegin(itemName);
}
void STDMETHODCALLTYPE CPassRunner::OnScanEnd(const std::wstring& itemName, BOOL cancelled) {
    OnEnd(itemName, cancelled);
}
void STDMETHODCALLTYPE CPassRunner::OnCleanBegin(const std::wstring& itemName) {
    OnBegin(itemName);
}
void STDMETHODCALLTYPE CPassRunner::OnCleanEnd(const std::wstring& itemName, BOOL cancelled) {
    OnEnd(itemName, cancelled);
}

void CPassRunner::OnBegin(const std::wstring& itemName) {
    if (itemName == kTraceRootName) return;
    const LONG begun = ::InterlockedIncrement(&m_nBegun);
    ::PostMessageW(m_hWnd, kMsgItemBegun, static_cast<WPARAM>(begun - 1), 0);
}

void CPassRunner::OnEnd(const std::wstring& itemName, BOOL cancelled) {
    if (itemName != kTraceRootName) return;
    ::PostMessageW(m_hWnd, kMsgPassEnded, cancelled ? 1 : 0, 0);
}
