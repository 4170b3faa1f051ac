// PassRunner.h: CPassRunner, one analysis or clean of the engine run for a window: the host
// core's pass, whose events reach the window as posted messages, never sent ones (the worker
// must not wait for the window).
#pragma once

#include <windows.h>

#include "EnginePass.h"

// Messages posted to the window: an item begun (wParam: its place in the pass's item list),
// and the pass's end (wParam: non-zero when it was cancelled).
const UINT kMsgItemBegun = WM_APP + 1;
const UINT kMsgPassEnded = WM_APP + 2;

class CPassRunner : private CEnginePass::Watcher, public CEnginePass {
public:
    CPassRunner(ITraceItemMgr* mgr, HWND window) : CEnginePass(mgr, this), m_hWnd(window) {}

private:
    void OnItemBegun(size_t index) override {
        ::PostMessageW(m_hWnd, kMsgItemBegun, static_cast<WPARAM>(index), 0);
    }
    void OnPassEnded(bool cancelled) override {
        ::PostMessageW(m_hWnd, kMsgPassEnded, cancelled ? 1 : 0, 0);
    }

    HWND m_hWnd;
};
