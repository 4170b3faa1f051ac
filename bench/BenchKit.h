// BenchKit.h: what the benchmark programs share: the host's sink that signals a pass's end,
// the manager beside an atom run on its own, the wall clock, UTF-8 for rules texts, and the
// previous run's start time forgotten (its guard would hold back a fresh tree).
#pragma once

#include <windows.h>

#include <chrono>
#include <string>

#include "ProductRegistry.h"
#include "TraceAtoms/ITraceMgrCallBack.h"
#include "WyTraceClear.h"
#include "WyTraceVocabulary.h"

namespace WyBench {

typedef std::chrono::steady_clock Clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Signals when the root's scan or clean has ended.
class PassSink : public ITraceHostCallBack {
public:
    PassSink() : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~PassSink() { CloseHandle(m_event); }
    PassSink(const PassSink&) = delete;
    PassSink& operator=(const PassSink&) = delete;
    void STDMETHODCALLTYPE OnScanBegin(const std::wstring&) override {}
    void STDMETHODCALLTYPE OnScanEnd(const std::wstring& name, BOOL) override { End(name); }
    void STDMETHODCALLTYPE OnCleanBegin(const std::wstring&) override {}
    void STDMETHODCALLTYPE OnCleanEnd(const std::wstring& name, BOOL) override { End(name); }
    bool Wait(DWORD ms) { return WaitForSingleObject(m_event, ms) == WAIT_OBJECT_0; }

private:
    void End(const std::wstring& name) {
        if (name == kTraceRootName) SetEvent(m_event);
    }
    HANDLE m_event;
};

// The manager beside an atom run on its own: keeps nothing, never stops.
class NullCallBack : public ITraceMgrCallBack {
public:
    void STDMETHODCALLTYPE WaitIfPaused() override {}
    BOOL STDMETHODCALLTYPE IsStopped() override { return FALSE; }
    BOOL STDMETHODCALLTYPE AddTraceData(const std::wstring&, const CTraceDataPtr&) override {
        return TRUE;
    }
    void STDMETHODCALLTYPE OnCleanTraceData(const CTraceDataPtr&) override {}
    void STDMETHODCALLTYPE SetItemCleanResult(const std::wstring&, const TraceStatMap&) override {}
    BOOL STDMETHODCALLTYPE CanNotify(const std::wstring&) override { return FALSE; }
};

inline std::string ToUtf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr,
                                         nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    return out;
}

inline void ForgetLastRun() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, WyRegistry::kSystemOptimizeKey,
                       WyRegistry::kTraceLastCleanStartTime);
}

}  // namespace WyBench
