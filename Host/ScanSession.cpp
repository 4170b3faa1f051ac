// ScanSession.cpp: CScanSession.
#include "ScanSession.h"

#include "CritSecLock.h"
#include "HostOutput.h"
#include "TraceFormat.h"
#include "WyTraceVocabulary.h"

namespace {

const DWORD kPollMs = 100;        // progress refresh
const DWORD kPlainLineMs = 1000;  // at most one plain progress line a second

}  // namespace

CScanSession::CScanSession(ITraceItemMgr* mgr)
    : m_pMgr(mgr),
      m_hDone(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_bConsole(CHostOutput::Err().IsConsole()) {
    ::InitializeCriticalSection(&m_cs);
}

CScanSession::~CScanSession() {
    m_pMgr->SetHostCallBack(nullptr);
    ::DeleteCriticalSection(&m_cs);
}

bool CScanSession::Run(Pass pass, const std::vector<std::wstring>& items) {
    m_pass = pass;
    m_bStopped = false;
    m_nTotal = items.size();
    m_nAnnounced = 0;
    {
        CCritSecLock lock(m_cs);
        m_vecBegun.clear();
    }
    ::ResetEvent(m_hDone.get());
    m_pMgr->SetHostCallBack(this);
    m_pMgr->ClearScanItems();
    for (const std::wstring& name : items) m_pMgr->AddScanItem(name);
    if (!(pass == kScan ? m_pMgr->StartScan() : m_pMgr->StartClean())) return false;

    const HANDLE events[] = {m_hDone.get(), m_stop.Event()};
    for (;;) {
        DWORD wait = ::WaitForMultipleObjects(2, events, FALSE, kPollMs);
        if (m_stop.Requested()) {
            ShowProgress(true);
            CHostOutput::Err().Line(L"stopping...");
            m_bStopped = true;
            m_pMgr->Stop(FALSE);  // returns when the worker has ended
            break;
        }
        if (wait == WAIT_OBJECT_0) break;
        ShowProgress(false);
    }
    ShowProgress(true);
    // The final event comes before the pass's closing steps (statistics, commit); Stop(0) after
    // the run is how the host waits for them, so that nothing is cut short at Release.
    m_pMgr->Stop(FALSE);
    return true;
}

void STDMETHODCALLTYPE CScanSession::OnScanBegin(const std::wstring& itemName) {
    OnBegin(itemName);
}
void STDMETHODCALLTYPE CScanSession::OnScanEnd(const std::wstring& itemName, BOOL cancelled) {
    OnEnd(itemName, cancelled);
}
void STDMETHODCALLTYPE CScanSession::OnCleanBegin(const std::wstring& itemName) {
    OnBegin(itemName);
}
void STDMETHODCALLTYPE CScanSession::OnCleanEnd(const std::wstring& itemName, BOOL cancelled) {
    OnEnd(itemName, cancelled);
}

void CScanSession::OnBegin(const std::wstring& itemName) {
    if (itemName == kTraceRootName) return;
    CCritSecLock lock(m_cs);
    m_vecBegun.push_back(itemName);
}

void CScanSession::OnEnd(const std::wstring& itemName, BOOL cancelled) {
    if (itemName != kTraceRootName) return;
    if (cancelled) m_bStopped = true;
    ::SetEvent(m_hDone.get());
}

std::wstring CScanSession::ProgressText() {
    std::vector<std::wstring> begun;
    {
        CCritSecLock lock(m_cs);
        begun = m_vecBegun;
    }
    TraceStatMap sum;
    for (const std::wstring& name : begun) {
        TraceStatMap item;
        // Scan totals while scanning; during a clean, what is still in place.
        if (m_pass == kScan)
            m_pMgr->GetItemResult(name, &item, TRUE);
        else
            m_pMgr->GetItemCleanResult(name, &item);
        WyTraceFormat::AddInto(item, &sum);
    }
    std::wstring text = m_pass == kScan ? L"scanning " : L"cleaning ";
    text += begun.empty() ? std::wstring(L"...") : begun.back();
    text += L" (" + std::to_wstring(begun.size()) + L"/" + std::to_wstring(m_nTotal) + L") ";
    text += m_pass == kScan ? L"found " : L"left ";
    text += WyTraceFormat::CountsText(sum);
    wchar_t path[MAX_PATH + 1] = {};
    if (m_pMgr->GetCurrentPath(path, MAX_PATH + 1) && path[0]) text += std::wstring(L" ") + path;
    return text;
}

void CScanSession::ShowProgress(bool final) {
    CHostOutput& err = CHostOutput::Err();
    if (m_bConsole) {
        std::wstring text = ProgressText();
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info) &&
            info.dwSize.X > 1 && text.size() >= static_cast<size_t>(info.dwSize.X))
            text.resize(info.dwSize.X - 1);
        std::wstring line = L"\r" + text;
        if (text.size() < m_nLastWidth) line += std::wstring(m_nLastWidth - text.size(), L' ');
        m_nLastWidth = text.size();
        err.Write(line);
        if (final) {
            err.Write(L"\n");
            m_nLastWidth = 0;
        }
        return;
    }
    // Plain lines for a file or a pipe: one per item begun, and the counts now and then.
    std::vector<std::wstring> begun;
    {
        CCritSecLock lock(m_cs);
        begun = m_vecBegun;
    }
    for (; m_nAnnounced < begun.size(); ++m_nAnnounced)
        err.Line((m_pass == kScan ? L"scanning " : L"cleaning ") + begun[m_nAnnounced]);
    DWORD now = ::GetTickCount();
    if (!final && now - m_dwLastLine < kPlainLineMs) return;
    m_dwLastLine = now;
    std::wstring text = ProgressText();
    if (text != m_strLastLine) err.Line(text);
    m_strLastLine = text;
}
