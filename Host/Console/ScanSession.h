// ScanSession.h: CScanSession, one scan or clean pass of the engine run from the console: the
// host core's pass, with live progress on stderr while it runs and Ctrl+C as Stop(0).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ConsoleStop.h"
#include "EnginePass.h"
#include "WyTraceClear.h"

class CScanSession {
public:
    explicit CScanSession(ITraceItemMgr* mgr);
    CScanSession(const CScanSession&) = delete;
    CScanSession& operator=(const CScanSession&) = delete;

    enum Pass { kScan = CEnginePass::kScan, kClean = CEnginePass::kClean };
    // Runs the pass over items and returns once the worker has ended; false if it could not
    // start. Stopped() then tells whether Ctrl+C or the engine cut it short.
    bool Run(Pass pass, const std::vector<std::wstring>& items);
    bool Stopped() const { return m_pass.Stopped(); }

private:
    void ShowProgress(bool final);
    std::wstring ProgressText();

    ITraceItemMgr* m_pMgr;
    CConsoleStop m_stop;                   // Ctrl+C, while the session lives
    CEnginePass m_pass;
    size_t m_nAnnounced = 0;               // begun items already written as plain lines
    bool m_bConsole;                       // stderr is a console: one updating line
    size_t m_nLastWidth = 0;               // length of the last updating line
    DWORD m_dwLastLine = 0;                // tick of the last plain progress line
    std::wstring m_strLastLine;
};
