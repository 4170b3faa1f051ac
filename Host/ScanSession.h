// ScanSession.h: CScanSession, one scan or clean run of the engine seen from the host: it is the
// engine's event sink, shows live progress on stderr, and turns Ctrl+C into Stop(0).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ConsoleStop.h"
#include "UniqueHandle.h"
#include "WyTraceClear.h"

class CScanSession : public ITraceHostCallBack {
public:
    explicit CScanSession(ITraceItemMgr* mgr);
    ~CScanSession();
    CScanSession(const CScanSession&) = delete;
    CScanSession& operator=(const CScanSession&) = delete;

    enum Pass { kScan, kClean };
    // Runs the pass over items and returns once the worker has ended; false if it could not
    // start. Stopped() then tells whether Ctrl+C or the engine cut it short.
    bool Run(Pass pass, const std::vector<std::wstring>& items);
    bool Stopped() const { return m_bStopped; }

    // Events, on the engine's worker thread.
    void STDMETHODCALLTYPE OnScanBegin(const std::wstring& itemName) override;
    void STDMETHODCALLTYPE OnScanEnd(const std::wstring& itemName, BOOL cancelled) override;
    void STDMETHODCALLTYPE OnCleanBegin(const std::wstring& itemName) override;
    void STDMETHODCALLTYPE OnCleanEnd(const std::wstring& itemName, BOOL cancelled) override;

private:
    void OnBegin(const std::wstring& itemName);
    void OnEnd(const std::wstring& itemName, BOOL cancelled);
    void ShowProgress(bool final);
    std::wstring ProgressText();

    ITraceItemMgr* m_pMgr;
    CConsoleStop m_stop;                   // Ctrl+C, while the session lives
    Pass m_pass = kScan;
    UniqueHandle m_hDone;                  // set by the final "root" end event
    CRITICAL_SECTION m_cs;                 // guards the two members below (worker writes them)
    std::vector<std::wstring> m_vecBegun;  // items begun so far, in order
    size_t m_nTotal = 0;                   // items in the run
    size_t m_nAnnounced = 0;               // begun items already written as plain lines
    volatile bool m_bStopped = false;
    bool m_bConsole;                       // stderr is a console: one updating line
    size_t m_nLastWidth = 0;               // length of the last updating line
    DWORD m_dwLastLine = 0;                // tick of the last plain progress line
    std::wstring m_strLastLine;
};
