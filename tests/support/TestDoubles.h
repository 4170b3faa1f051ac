// TestDoubles.h: the one kit of test doubles. Each stands in for a peer of the code under test
// and records what it is given: the host's sink of pass events, the manager as the atoms call
// it, and the process's report and clean-history sinks (installed for their lifetime). Also a
// minimal atom and the manual-reset event the recorders signal.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Common/CleanHistorySink.h"
#include "IWyLogEx.h"
#include "Common/TraceReportSink.h"
#include "TraceAtoms/TraceAtomBase.h"
#include "TraceMgr/TraceItemMgr.h"
#include "UniqueHandle.h"

namespace WyTest {

// A manual-reset event.
class Signal {
public:
    Signal() : m_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    void Set() { ::SetEvent(m_event.get()); }
    bool Wait(DWORD ms = 30000) { return ::WaitForSingleObject(m_event.get(), ms) == WAIT_OBJECT_0; }
    bool IsSet() { return Wait(0); }
    void Reset() { ::ResetEvent(m_event.get()); }

private:
    UniqueHandle m_event;
};

// Finds nothing by itself; its CleanTrace records the trace and subtracts its counts.
class TestAtom : public CTraceAtomBase {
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

// Stands in for the manager beside the atoms: records every call and keeps the traces it is
// given, as the manager does; can say "stopped", refuse a trace or hold back progress.
class RecordingCallBack : public ITraceMgrCallBack {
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

    // The totals of the last clean result reported; empty before the first.
    TraceStatMap LastTotals() const {
        return m_vecReports.empty() ? TraceStatMap() : m_vecReports.back().second;
    }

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

// The host's sink of pass events, as text: "scan-begin root", "scan-end root 0",
// "clean-end a 1", ...
class RecordingHost : public ITraceHostCallBack {
public:
    // Called on the worker thread for each event, after it is recorded.
    std::function<void(const std::wstring& event, const std::wstring& name)> hook;

    void STDMETHODCALLTYPE OnScanBegin(const std::wstring& name) override;
    void STDMETHODCALLTYPE OnScanEnd(const std::wstring& name, BOOL cancelled) override;
    void STDMETHODCALLTYPE OnCleanBegin(const std::wstring& name) override;
    void STDMETHODCALLTYPE OnCleanEnd(const std::wstring& name, BOOL cancelled) override;

    std::vector<std::wstring> Events();
    void ClearEvents();
    // Set by the "root" end event of each pass; reset by ClearEvents.
    Signal rootEnded;

private:
    void Record(const std::wstring& event, const std::wstring& name, const wchar_t* suffix);

    std::mutex m_lock;
    std::vector<std::wstring> m_events;
};

// Installed as the process's report sink for its lifetime.
class RecordingReports : public ITraceReportSink {
public:
    RecordingReports() { m_previous = TraceReports::SetSink(this); }
    ~RecordingReports() override { TraceReports::SetSink(m_previous); }

    void SetSource(unsigned short source) override;
    void SetMode(unsigned short mode) override;
    void AddRow(const DataReportRow& row) override;
    void OfferRunTiming(const RunTimingRecord& record) override;

    std::vector<DataReportRow> Rows();
    std::vector<RunTimingRecord> Timings();
    std::vector<unsigned short> Modes();
    unsigned short source = 0;
    Signal timingOffered;  // set by every timing record
    volatile bool failMode = false;  // SetMode throws, as a report that cannot be had would

private:
    ITraceReportSink* m_previous;
    std::mutex m_lock;
    std::vector<DataReportRow> m_rows;
    std::vector<RunTimingRecord> m_timings;
    std::vector<unsigned short> m_modes;
};

struct HistoryRecord {
    std::string type;
    std::wstring path;
    long long size;
};

// Installed as the process's clean-history sink for its lifetime. The counts may be read while
// a worker records; the rows once the clean is over.
class RecordingHistory : public ICleanHistorySink {
public:
    RecordingHistory() : m_previous(CleanHistory::SetSink(this)) {}
    ~RecordingHistory() override { CleanHistory::SetSink(m_previous); }
    RecordingHistory(const RecordingHistory&) = delete;
    RecordingHistory& operator=(const RecordingHistory&) = delete;

    BOOL AddCleanRecord(const std::string& type, const std::wstring& path,
                        long long fileSize) override;
    void CommitAndClose() override;

    volatile LONG records = 0;
    volatile LONG commits = 0;
    std::vector<HistoryRecord> m_vecRows;

private:
    ICleanHistorySink* m_previous;
    std::mutex m_lock;
};

// Installed as the process's log library for its lifetime: every level is wanted, and each
// line the engine writes is kept as its formatted text.
class RecordingLog : public IWyLogEx {
public:
    RecordingLog();
    ~RecordingLog();
    RecordingLog(const RecordingLog&) = delete;
    RecordingLog& operator=(const RecordingLog&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    BOOL STDMETHODCALLTYPE Init(const wchar_t*, const wchar_t*) override { return TRUE; }
    void STDMETHODCALLTYPE UnInit() override {}
    void STDMETHODCALLTYPE SetLevel(DWORD) override {}
    DWORD STDMETHODCALLTYPE GetLevel() override { return WYLOG_DEBUG; }
    BOOL STDMETHODCALLTYPE IsLevelEnabled(DWORD) override { return TRUE; }
    void STDMETHODCALLTYPE Write(const LogExRecord* record) override;

    std::vector<std::wstring> Lines();
    // Whether any line holds all of the texts.
    bool Has(std::initializer_list<std::wstring> texts);

private:
    IWyLogEx* m_previous;
    BOOL m_bPreviousBroken;
    std::mutex m_lock;
    std::vector<std::wstring> m_lines;
};

}  // namespace WyTest
