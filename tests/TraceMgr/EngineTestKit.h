// EngineTestKit.h: what the engine tests share: a recording host sink with hooks that can hold
// the worker at an event, recording report and clean-history sinks, a manager holder, rules
// text builders, and files whose last access lies far in the past.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Common/CleanHistorySink.h"
#include "Common/TraceReportSink.h"
#include "UniqueHandle.h"
#include "TraceMgr/TraceItemMgr.h"
#include "support/ManagerHolder.h"

namespace EngineTest {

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

// Holds the worker inside one host event until the test lets it go; a test that ends early
// (a failed assertion) lets it go on the way out.
class Gate {
public:
    Gate() = default;
    ~Gate() { Release(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // Worker side.
    void Hold() {
        m_reached.Set();
        m_release.Wait(60000);
    }
    // Test side.
    bool WaitReached() { return m_reached.Wait(); }
    void Release() { m_release.Set(); }
    // Arms the gate again for another pass.
    void Reset() {
        m_reached.Reset();
        m_release.Reset();
    }

private:
    Signal m_reached;
    Signal m_release;
};

// Events as text: "scan-begin root", "scan-end root 0", "clean-end a 1", ...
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

// Installed as the process's clean-history sink for its lifetime.
class RecordingHistory : public ICleanHistorySink {
public:
    RecordingHistory() { m_previous = CleanHistory::SetSink(this); }
    ~RecordingHistory() override { CleanHistory::SetSink(m_previous); }

    BOOL AddCleanRecord(const std::string& type, const std::wstring& path,
                        long long fileSize) override;
    void CommitAndClose() override;

    volatile LONG records = 0;
    volatile LONG commits = 0;

private:
    ICleanHistorySink* m_previous;
};

// The engine's manager in its holder.
class Manager : public ManagerHolder<CTraceItemMgr> {
public:
    // After the pass's final event (or timing record) has been seen: waits until the worker
    // has returned.
    bool WaitWorkerDone(DWORD ms = 30000);
    // Stops a pass that may still run and waits for its worker: before a test takes away
    // what the worker's events use.
    void EndPass() { get()->Stop(FALSE); }
};

typedef CTraceItemMgr::PassMode PassMode;

// Start a pass with the host sink set, after clearing its events, and wait until the worker is
// done. False when the pass was refused or did not end in time.
bool RunPass(Manager& mgr, RecordingHost& host, PassMode mode);
inline bool RunScan(Manager& mgr, RecordingHost& host) {
    return RunPass(mgr, host, PassMode::kScan);
}
inline bool RunClean(Manager& mgr, RecordingHost& host) {
    return RunPass(mgr, host, PassMode::kClean);
}
// Starts a pass and holds it at beginEvent ("scan-begin", "clean-begin") of item, paused there:
// the item's first atom then blocks at its first check. False when the pass was refused.
bool StartPausedAt(Manager& mgr, RecordingHost& host, Gate& gate, PassMode mode,
                   const wchar_t* beginEvent, const wchar_t* item);

// Reserves the free address space in blocks down to 256 KiB while it lives, so that no thread
// stack and no large allocation fits.
class AddressSpaceHold {
public:
    AddressSpaceHold();
    ~AddressSpaceHold() { Free(); }
    AddressSpaceHold(const AddressSpaceHold&) = delete;
    AddressSpaceHold& operator=(const AddressSpaceHold&) = delete;
    void Free();

private:
    std::vector<void*> m_blocks;
};

// Every engine test that starts a scan, and every last-clean test, holds this process-spanning
// lock: scans write the last-clean value that those tests set and read.
class LastCleanLock {
public:
    LastCleanLock();
    ~LastCleanLock();

private:
    UniqueHandle m_mutex;
};

// Rules text. The filters element must declare one filter at least.
std::string Rules(const std::string& nodes);
std::string Item(const std::string& name, const std::string& atoms = "", bool recommend = false,
                 const std::string& title = "");
std::string Group(const std::string& name, const std::string& children,
                  const std::string& title = "");
// A file atom over every file under a folder.
std::string FileAtom(const std::wstring& folder);

// Creates count files of size bytes each in folder ("f000.dat", ...). Their last access is set
// far in the past, so the file atom's rule for files touched around the last clean never skips
// them. Returns the paths.
std::vector<std::wstring> MakeFiles(const std::wstring& folder, int count, size_t size);
int CountExisting(const std::vector<std::wstring>& paths);

// A trace with the given counts.
CTraceDataPtr MakeTrace(unsigned long long filecount, unsigned long long filesize,
                        unsigned long long regcount = 0, unsigned long long tracecount = 0);

}  // namespace EngineTest
