// ITraceMgrCallBack.h: how atoms talk to the manager. All calls come from the worker thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "WyTraceClear.h"

class CFileTraceBatch;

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

    // A manager that keeps a folder's file traces whole says so; an atom then hands them on
    // with AddTraceBatch and, for its clean, takes back the records of those still listed.
    // Without it the atom hands each trace on with AddTraceData.
    virtual BOOL STDMETHODCALLTYPE KeepsTraceBatches() { return FALSE; }
    virtual BOOL STDMETHODCALLTYPE AddTraceBatch(const std::wstring& itemName,
                                                 const std::shared_ptr<CFileTraceBatch>& batch) {
        (void)itemName;
        (void)batch;
        return FALSE;
    }
    // Appends the records of the selected traces of the batches that owner handed on and the
    // item still lists.
    virtual void STDMETHODCALLTYPE AppendBatchTraces(const std::wstring& itemName,
                                                     const void* owner,
                                                     std::vector<CTraceDataPtr>* out) {
        (void)itemName;
        (void)owner;
        (void)out;
    }
    // An atom ran out of memory: the pass stops rather than go on with traces dropped.
    virtual void STDMETHODCALLTYPE OnOutOfMemory() {}
    // Adds count to the item's scan total of the statistic: what the scan saw and did not
    // offer, and why (TraceField::kHeldBack, kPassedOver, kInUse).
    virtual void STDMETHODCALLTYPE AddItemCount(const std::wstring& itemName,
                                                const wchar_t* statistic,
                                                unsigned long long count) {
        (void)itemName;
        (void)statistic;
        (void)count;
    }
};
