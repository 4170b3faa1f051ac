// AtomTestKit.h: a minimal atom, a recording manager callback and a recording clean-history
// sink, for the atom framework's tests.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "Common/CleanHistorySink.h"
#include "TraceAtoms/TraceAtomBase.h"

namespace AtomTest {

// Finds nothing by itself; its CleanTrace records the trace and subtracts its counts.
class CTestAtom : public CTraceAtomBase {
public:
    BOOL Scan() override { return TRUE; }
    BOOL CleanTrace(CTraceData* trace) override {
        m_vecCleaned.push_back(trace);
        trace->m_bCheck = FALSE;
        trace->m_bCleaned = TRUE;
        for (const auto& count : trace->m_mapNumber) m_mapStat[count.first] -= count.second;
        return TRUE;
    }

    std::vector<CTraceData*> m_vecCleaned;
};

// Records every call; keeps the traces it is given, as the manager does.
class CRecordingCallBack : public ITraceMgrCallBack {
public:
    void STDMETHODCALLTYPE WaitIfPaused() override {
        ++m_nWaits;
        if (m_bStopWhilePaused) m_bStopped = TRUE;  // the host pressed Stop during the pause
    }
    BOOL STDMETHODCALLTYPE IsStopped() override { return m_bStopped; }
    BOOL STDMETHODCALLTYPE AddTraceData(const std::wstring& itemName,
                                        const CTraceDataPtr& trace) override {
        m_vecAdded.emplace_back(itemName, trace);
        return m_bAddResult;
    }
    void STDMETHODCALLTYPE OnCleanTraceData(const CTraceDataPtr& trace) override {
        m_vecToClean.push_back(trace.get());
        m_vecRefDuringClean.push_back(trace->m_nRef);
    }
    void STDMETHODCALLTYPE SetItemCleanResult(const std::wstring& itemName,
                                              const TraceStatMap& totals) override {
        m_vecReports.emplace_back(itemName, totals);
    }
    BOOL STDMETHODCALLTYPE CanNotify(const std::wstring&) override { return m_bCanNotify; }

    BOOL m_bStopped = FALSE;
    BOOL m_bStopWhilePaused = FALSE;
    BOOL m_bCanNotify = TRUE;
    BOOL m_bAddResult = TRUE;
    int m_nWaits = 0;
    std::vector<std::pair<std::wstring, CTraceDataPtr>> m_vecAdded;
    std::vector<CTraceData*> m_vecToClean;
    std::vector<LONG> m_vecRefDuringClean;
    std::vector<std::pair<std::wstring, TraceStatMap>> m_vecReports;
};

struct HistoryRecord {
    std::string type;
    std::wstring path;
    long long size;
};

// Installed for its lifetime in place of the process's clean-history sink.
class CRecordingHistory : public ICleanHistorySink {
public:
    CRecordingHistory() : m_pPrevious(CleanHistory::SetSink(this)) {}
    ~CRecordingHistory() override { CleanHistory::SetSink(m_pPrevious); }
    BOOL AddCleanRecord(const std::string& type, const std::wstring& path,
                        long long fileSize) override {
        m_vecRows.push_back({type, path, fileSize});
        return TRUE;
    }
    void CommitAndClose() override {}

    std::vector<HistoryRecord> m_vecRows;

private:
    ICleanHistorySink* m_pPrevious;
};

// A fresh trace with the given type, texts and counts.
inline CTraceData* MakeTrace(int type,
                             std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> texts,
                             std::initializer_list<std::pair<const wchar_t*, unsigned long long>>
                                 counts = {}) {
    CTraceData* trace = new CTraceData;
    trace->m_nType = type;
    for (const auto& text : texts) trace->m_mapString[text.first] = text.second;
    for (const auto& count : counts) trace->m_mapNumber[count.first] = count.second;
    return trace;
}

}  // namespace AtomTest
