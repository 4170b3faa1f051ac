// EnginePass.h: CEnginePass, one scan or clean pass of the engine as a host runs it: it fills
// the engine's work list, starts the pass on the engine's worker, is the engine's event sink
// there, knows the items begun and when the pass has ended, and waits for the pass's closing
// steps before it lets go of the engine. A face watches it its own way: the console waits on
// its end and polls it for progress, the desktop has each event posted to its window.
//
// Every method but the events runs on the host's thread; the events run on the worker.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "UniqueHandle.h"
#include "WyTraceClear.h"

class CEnginePass : public ITraceHostCallBack {
public:
    enum Pass { kScan, kClean };

    // Told of the pass's events on the engine's worker thread: it must not wait for the host's
    // thread (post, never send).
    class Watcher {
    public:
        virtual void OnItemBegun(size_t index) = 0;  // the index-th item of the pass began
        virtual void OnPassEnded(bool cancelled) = 0;

    protected:
        ~Watcher() = default;
    };

    explicit CEnginePass(ITraceItemMgr* mgr, Watcher* watcher = nullptr);
    // A pass still running is stopped first; then the engine lets go of the sink.
    ~CEnginePass();
    CEnginePass(const CEnginePass&) = delete;
    CEnginePass& operator=(const CEnginePass&) = delete;

    // Starts the pass over items and returns at once; false when the engine did not start it.
    bool Start(Pass pass, const std::vector<std::wstring>& items);
    // Stops the running pass, as the console's Ctrl+C and the desktop's Stop do; returns when
    // the worker has ended.
    void Stop();
    // Once the pass has ended: waits for its closing steps (statistics, the history's commit),
    // so that nothing is cut short, and detaches from the engine.
    void Finish();

    bool Running() const { return m_bRunning; }
    Pass CurrentPass() const { return m_pass; }
    // Stop() was called, or the engine said the pass was cancelled.
    bool Stopped() const { return m_bStopped; }
    const std::vector<std::wstring>& Items() const { return m_vecItems; }
    size_t Total() const { return m_vecItems.size(); }
    // Set by the pass's final event.
    HANDLE EndedEvent() const { return m_hEnded.get(); }
    // The items begun so far, in order.
    std::vector<std::wstring> Begun() const;

    // Events, on the engine's worker thread.
    void STDMETHODCALLTYPE OnScanBegin(const std::wstring& itemName) override;
    void STDMETHODCALLTYPE OnScanEnd(const std::wstring& itemName, BOOL cancelled) override;
    void STDMETHODCALLTYPE OnCleanBegin(const std::wstring& itemName) override;
    void STDMETHODCALLTYPE OnCleanEnd(const std::wstring& itemName, BOOL cancelled) override;

private:
    void OnBegin(const std::wstring& itemName);
    void OnEnd(const std::wstring& itemName, BOOL cancelled);

    ITraceItemMgr* m_pMgr;
    Watcher* m_pWatcher;
    Pass m_pass = kScan;
    std::vector<std::wstring> m_vecItems;  // the pass's items; not changed while it runs
    UniqueHandle m_hEnded;                 // manual reset, set by the final "root" end event
    mutable CRITICAL_SECTION m_cs;         // guards m_vecBegun (the worker writes it)
    std::vector<std::wstring> m_vecBegun;
    bool m_bRunning = false;
    volatile bool m_bStopped = false;
};
