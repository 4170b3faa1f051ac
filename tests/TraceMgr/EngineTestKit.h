// EngineTestKit.h: what the manager's tests share beside the test doubles: a gate that holds the
// worker at a host event, the manager in its holder with passes run to their end, a hold on the
// address space, the lock of the last-clean value, and files whose last access lies far in the
// past.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "TraceMgr/TraceItemMgr.h"
#include "UniqueHandle.h"
#include "support/ManagerHolder.h"
#include "support/RulesText.h"
#include "support/TestDoubles.h"
#include "support/TraceBuilders.h"

namespace EngineTest {

using WyTest::FileAtom;
using WyTest::Group;
using WyTest::Item;
using WyTest::MakeCountTrace;
using WyTest::RecordingHistory;
using WyTest::RecordingHost;
using WyTest::RecordingReports;
using WyTest::Rules;
using WyTest::Signal;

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

// Creates count files of size bytes each in folder ("f000.dat", ...). Their last access is set
// far in the past, so the file atom's rule for files touched around the last clean never skips
// them. Returns the paths.
std::vector<std::wstring> MakeFiles(const std::wstring& folder, int count, size_t size);
// One such file (and its folders) with the given bytes.
bool MakeAgedFile(const std::wstring& path, const std::string& bytes);
int CountExisting(const std::vector<std::wstring>& paths);

}  // namespace EngineTest
