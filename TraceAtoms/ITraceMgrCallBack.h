// ITraceMgrCallBack.h: how atoms talk to the manager. All calls come from the worker thread.
#pragma once

#include <string>

#include "WyTraceClear.h"

class ITraceMgrCallBack {
public:
    // Blocks while the host has paused the run.
    virtual void STDMETHODCALLTYPE WaitIfPaused() = 0;
    virtual BOOL STDMETHODCALLTYPE IsStopped() = 0;
    // Keeps the trace in the item's list and adds its counts to the item's scan totals.
    virtual BOOL STDMETHODCALLTYPE AddTraceData(const std::wstring& itemName,
                                                const CTraceDataPtr& trace) = 0;
    // Told just before a trace is removed.
    virtual void STDMETHODCALLTYPE OnCleanTraceData(const CTraceDataPtr& trace) = 0;
    // The item's clean totals as they stand now.
    virtual void STDMETHODCALLTYPE SetItemCleanResult(const std::wstring& itemName,
                                                      const TraceStatMap& totals) = 0;
    // TRUE at most once every 50 ms per item.
    virtual BOOL STDMETHODCALLTYPE CanNotify(const std::wstring& itemName) = 0;
};
