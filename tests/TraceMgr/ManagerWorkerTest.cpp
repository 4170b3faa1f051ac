// ManagerWorkerTest.cpp: the manager's side of the worker: its Stop waits for the run to end,
// SetStopTimeout bounds the destructor's wait, and destruction ends even a body that never
// looks at the stop request. Bodies come from a manager subclass of our own.
#include <windows.h>

#include <gtest/gtest.h>

#include "UniqueHandle.h"
#include "support/TestSupport.h"
#include "TraceMgr/TraceItemMgr.h"
#include "support/ManagerHolder.h"

namespace {

const DWORD kPatienceMs = 20000;  // bound for a hang, never what is asserted

volatile LONG g_nTicks = 0;       // progress of the current body, outside the object
volatile LONG g_nEndedByStop = 0;

// lingerMs < 0: the body ignores m_bStop; else it leaves lingerMs after seeing it.
class TestMgr : public CTraceItemMgr {
public:
    explicit TestMgr(int lingerMs) : m_nLinger(lingerMs) {}

    unsigned ThreadMemberFunc() override {
        for (;;) {
            InterlockedIncrement(&g_nTicks);
            if (m_nLinger >= 0 && m_bStop) break;
            Sleep(2);
        }
        Sleep(m_nLinger);
        InterlockedIncrement(&g_nEndedByStop);
        return 0;
    }

    HANDLE Thread() const { return m_hThread; }
    DWORD StopTimeout() const { return m_dwStopTimeout; }

private:
    int m_nLinger;
};

bool Ticking() {
    LONG seen = g_nTicks;
    const DWORD start = GetTickCount();
    while (g_nTicks == seen && GetTickCount() - start < kPatienceMs) Sleep(2);
    return g_nTicks != seen;
}

// Runs fn on a thread of its own; false if it has not returned within kPatienceMs (a hang).
template <typename Fn>
bool ReturnsInTime(Fn fn) {
    struct Call {
        static DWORD WINAPI Run(void* p) {
            (*static_cast<Fn*>(p))();
            return 0;
        }
    };
    UniqueHandle thread(CreateThread(nullptr, 0, &Call::Run, &fn, 0, nullptr));
    return thread && WaitForSingleObject(thread.get(), kPatienceMs) == WAIT_OBJECT_0;
}

}  // namespace

TEST(ManagerWorker, SetStopTimeoutStoresTheValue) {
    ManagerHolder<TestMgr> mgr(new TestMgr(0));
    ITraceItemMgr* host = mgr.host();
    EXPECT_EQ(mgr->StopTimeout(), 5000u);
    host->SetStopTimeout(1234);
    EXPECT_EQ(mgr->StopTimeout(), 1234u);
    host->SetStopTimeout(0);
    EXPECT_EQ(mgr->StopTimeout(), 0u);
}

// The manager's Stop waits for the run, however long past the stop time-out it takes.
TEST(ManagerWorker, StopWaitsForTheRunWithoutLimit) {
    ManagerHolder<TestMgr> mgr(new TestMgr(300));
    ITraceItemMgr* host = mgr.host();
    host->SetStopTimeout(20);
    ASSERT_TRUE(mgr->CBThread::Start());
    ASSERT_TRUE(Ticking());
    UniqueHandle thread = WyTest::DuplicateForWait(mgr->Thread());
    const LONG ended = g_nEndedByStop;

    static_cast<CBThread*>(mgr.get())->Stop();
    EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_OBJECT_0) << "Stop returned early";
    EXPECT_EQ(g_nEndedByStop, ended + 1) << "the run was cut off instead of waited for";

    static_cast<CBThread*>(mgr.get())->Stop();  // nothing running: returns at once
}

// Start on the manager goes through its Stop: a second Start waits for the first run to end on
// its own, even past the stop time-out, then starts the next.
TEST(ManagerWorker, SecondStartWaitsForTheFirstRun) {
    ManagerHolder<TestMgr> mgr(new TestMgr(300));
    ITraceItemMgr* host = mgr.host();
    host->SetStopTimeout(20);
    ASSERT_TRUE(mgr->CBThread::Start());
    ASSERT_TRUE(Ticking());
    UniqueHandle first = WyTest::DuplicateForWait(mgr->Thread());
    const LONG ended = g_nEndedByStop;

    ASSERT_TRUE(mgr->CBThread::Start());
    EXPECT_EQ(WaitForSingleObject(first.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(g_nEndedByStop, ended + 1);
    EXPECT_TRUE(Ticking());
}

// Release of a running manager stops its worker first, and a cooperative body ends on its own.
TEST(ManagerWorker, FinalReleaseStopsACooperativeRun) {
    ManagerHolder<TestMgr> mgr(new TestMgr(0));
    ASSERT_TRUE(mgr->CBThread::Start());
    ASSERT_TRUE(Ticking());
    UniqueHandle thread = WyTest::DuplicateForWait(mgr->Thread());
    const LONG ended = g_nEndedByStop;
    EXPECT_EQ(mgr.Release(), 0u);
    EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(g_nEndedByStop, ended + 1);
}

// The destructor takes the bounded path: a body that never checks m_bStop is ended after the
// stop time-out instead of hanging the host in the manager's own unbounded Stop.
TEST(ManagerWorker, FinalReleaseEndsABodyThatIgnoresStop) {
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        ManagerHolder<TestMgr> mgr(new TestMgr(-1));
        ITraceItemMgr* host = mgr.host();
        host->SetStopTimeout(200);
        ASSERT_TRUE(mgr->CBThread::Start());
        ASSERT_TRUE(Ticking());
        if (paused) mgr->CBThread::Suspend();
        UniqueHandle thread = WyTest::DuplicateForWait(mgr->Thread());

        ULONG count = 99;
        EXPECT_TRUE(ReturnsInTime([&] { count = mgr.Release(); })) << "Release hung";
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_OBJECT_0);
        const LONG seen = g_nTicks;
        Sleep(30);
        EXPECT_EQ(g_nTicks, seen) << "the body still runs";
    }
}
