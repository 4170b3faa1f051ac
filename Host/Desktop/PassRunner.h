// PassRunner.h: CPassRunner, one analysis or clean of the engine run for a window: it starts the
// pass on the engine's worker and is the engine's event sink there, and each event reaches the
// window as a posted message, never a sent one (the worker must not wait for the window).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "WyTraceClear.h"

// Messages posted to the window: an item begun (wParam: its place in the pass's item list),
// and the pass's end (wParam: non-zero when it was stopped).
const UINT kMsgItemBegun = WM_APP + 1;
const UINT kMsgPassEnded = WM_APP + 2;

class CPassRunner : public ITraceHostCallBack {
public:
    enum Pass { kScan, kClean };

    CPassRunner(ITraceItemMgr* mgr, HWND window) : m_pMgr(mgr), m_hWnd(window) {}
    ~CPassRunner();
    CPassRunner(const CPassRunner&) = delete;
    CPassRunner& operator=(const CPassRunner&) = delete;

    // Starts the pass over items and returns at once; false when the engine did not start it.
    bool Start(Pass pass, const std::vector<std::wstring>& items);
    // Stops a running pass as the console's Ctrl+C does; returns when the worker has ended.
    void Stop();
    // On kMsgPassEnded: waits for the pass's closing steps (statistics, history commit) and
    // detaches from the engine.
    void Finish();

    bool Running() const { return m_bRunning; }
    Pass CurrentPass() const { return m_pass; }
    bool Stopped() const { return m_bStopped; }
    const std::vector<std::wstring>& Items() const { return m_vecItems; }
    size_t Total() const { return m_vecItems.size(); }

    // Events, on the engine's worker thread.
    void STDMETHODCALLTYPE OnScanBegin(const std::wstring& itemName) override;
    void STDMETHODCALLTYPE OnScanEnd(const std::wstring& itemName, BOOL cancelled) override;
    void STDMETHODCALLTYPE OnCleanBegin(const std::wstring& itemName) override;
    void STDMETHODCALLTYPE OnCleanEnd(const std::wstring& itemName, BOOL cancelled) override;

private:
    void OnBegin(const std::wstring& itemName);
    void OnEnd(const std::wstring& itemName, BOOL cancelled);

    ITraceItemMgr* m_pMgr;
    HWND m_hWnd;
    Pass m_pass = kScan;
    std::vector<std::wstring> m_vecItems;  // the pass's items; not changed while it runs
    volatile LONG m_nBegun = 0;            // items begun so far (the worker counts)
    bool m_bRunning = false;
    bool m_bStopped = false;
};
