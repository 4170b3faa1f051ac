// ScanSession.cpp: CScanSession.
#include "ScanSession.h"

#include "HostOutput.h"
#include "TraceFormat.h"

namespace {

const DWORD kPollMs = 100;        // progress refresh
const DWORD kPlainLineMs = 1000;  // at most one plain progress line a second

}  // namespace

CScanSession::CScanSession(ITraceItemMgr* mgr)
    : m_pMgr(mgr), m_pass(mgr), m_bConsole(CHostOutput::Err().IsConsole()) {}

bool CScanSession::Run(Pass pass, const std::vector<std::wstring>& items) {
    m_nAnnounced = 0;
    if (!m_pass.Start(static_cast<CEnginePass::Pass>(pass), items)) return false;

    const HANDLE events[] = {m_pass.EndedEvent(), m_stop.Event()};
    for (;;) {
        DWORD wait = ::WaitForMultipleObjects(2, events, FALSE, kPollMs);
        if (m_stop.Requested()) {
            ShowProgress(true);
            CHostOutput::Err().Line(L"stopping...");
            m_pass.Stop();
            break;
        }
        if (wait == WAIT_OBJECT_0) break;
        ShowProgress(false);
    }
    ShowProgress(true);
    // The final event comes before the pass's closing steps (statistics, commit): they end
    // before the results are read, and nothing is cut short at Release.
    m_pass.Finish();
    return true;
}

std::wstring CScanSession::ProgressText() {
    const std::vector<std::wstring> begun = m_pass.Begun();
    TraceStatMap sum;
    for (const std::wstring& name : begun) {
        TraceStatMap item;
        // Scan totals while scanning; during a clean, what is still in place.
        if (m_pass.CurrentPass() == CEnginePass::kScan)
            m_pMgr->GetItemResult(name, &item, TRUE);
        else
            m_pMgr->GetItemCleanResult(name, &item);
        WyTraceFormat::AddInto(item, &sum);
    }
    const bool scan = m_pass.CurrentPass() == CEnginePass::kScan;
    std::wstring text = scan ? L"scanning " : L"cleaning ";
    text += begun.empty() ? std::wstring(L"...") : begun.back();
    text += L" (" + std::to_wstring(begun.size()) + L"/" + std::to_wstring(m_pass.Total()) + L") ";
    text += scan ? L"found " : L"left ";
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
    const std::vector<std::wstring> begun = m_pass.Begun();
    for (; m_nAnnounced < begun.size(); ++m_nAnnounced)
        err.Line((m_pass.CurrentPass() == CEnginePass::kScan ? L"scanning " : L"cleaning ") +
                 begun[m_nAnnounced]);
    DWORD now = ::GetTickCount();
    if (!final && now - m_dwLastLine < kPlainLineMs) return;
    m_dwLastLine = now;
    std::wstring text = ProgressText();
    if (text != m_strLastLine) err.Line(text);
    m_strLastLine = text;
}
