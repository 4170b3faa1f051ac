// BThreadTest.cpp: CBThread with bodies of our own: the pause gate, stop requests, restart,
// and the forced end of a body that ignores the stop request.
#include <windows.h>

#include <gtest/gtest.h>

#include "UniqueHandle.h"
#include "support/TestSupport.h"
#include "TraceMgr/BThread.h"

namespace {

const DWORD kPatienceMs = 10000;  // generous bound for "eventually": never what is asserted

// Polls until pred() holds or kPatienceMs have passed; returns pred().
template <typename Pred>
bool Eventually(Pred pred) {
    const DWORD start = GetTickCount();
    while (!pred()) {
        if (GetTickCount() - start > kPatienceMs) return pred();
        Sleep(2);
    }
    return true;
}

// A body that works in steps, passes the pause gate the way the manager's atoms do, and leaves
// when it sees the stop request. lingerMs: how long it still takes after seeing it.
class GateWorker : public CBThread {
public:
    explicit GateWorker(DWORD lingerMs = 0) : m_dwLinger(lingerMs) {}
    ~GateWorker() override { StopAndClose(); }

    unsigned ThreadMemberFunc() override {
        LONG inside = InterlockedIncrement(&m_nInside);
        if (inside > m_nMaxInside) m_nMaxInside = inside;
        InterlockedIncrement(&m_nRuns);
        while (!m_bStop) {
            if (m_event.m_bReset) {
                m_bAtGate = true;
                WaitForSingleObject(m_event.m_hEvent, INFINITE);
                m_bAtGate = false;
            }
            InterlockedIncrement(&m_nSteps);
            Sleep(1);
        }
        Sleep(m_dwLinger);
        InterlockedIncrement(&m_nEndedByStop);
        InterlockedDecrement(&m_nInside);
        return 0;
    }

    HANDLE Thread() const { return m_hThread; }
    bool GateReset() const { return m_event.m_bReset != FALSE; }
    bool StopRequested() const { return m_bStop != FALSE; }
    DWORD StopTimeout() const { return m_dwStopTimeout; }
    void SetStopTimeout(DWORD ms) { m_dwStopTimeout = ms; }

    volatile LONG m_nSteps = 0;
    volatile LONG m_nRuns = 0;
    volatile LONG m_nEndedByStop = 0;  // runs that returned on their own
    volatile LONG m_nInside = 0;
    volatile LONG m_nMaxInside = 0;    // never above 1: runs do not overlap
    volatile bool m_bAtGate = false;

private:
    DWORD m_dwLinger;
};

// A body that never looks at m_bStop. Its progress lives outside the object, which may be gone
// while we look.
volatile LONG g_nStubbornTicks = 0;
class StubbornWorker : public CBThread {
public:
    unsigned ThreadMemberFunc() override {
        for (;;) {
            InterlockedIncrement(&g_nStubbornTicks);
            Sleep(2);
        }
    }
    HANDLE Thread() const { return m_hThread; }
    void SetStopTimeout(DWORD ms) { m_dwStopTimeout = ms; }
};

bool StepsAdvance(GateWorker& worker) {
    LONG seen = worker.m_nSteps;
    return Eventually([&] { return worker.m_nSteps > seen; });
}

}  // namespace

TEST(WorkerThread, NewWorkerHasNoThreadAndTheDefaults) {
    GateWorker worker;
    EXPECT_EQ(worker.Thread(), nullptr);
    EXPECT_EQ(worker.GetState(), CBThread::kCreated);
    EXPECT_EQ(worker.StopTimeout(), 5000u);
    EXPECT_FALSE(worker.GateReset());
    EXPECT_FALSE(worker.StopRequested());
}

TEST(WorkerThread, StartPauseResumeStop) {
    GateWorker worker;
    ASSERT_TRUE(worker.Start());
    ASSERT_NE(worker.Thread(), nullptr);
    EXPECT_TRUE(Eventually([&] { return worker.GetState() == CBThread::kRunning; }));
    EXPECT_TRUE(StepsAdvance(worker));

    worker.Suspend();
    EXPECT_EQ(worker.GetState(), CBThread::kSuspended);
    ASSERT_TRUE(Eventually([&] { return worker.m_bAtGate; })) << "body never blocked on the gate";
    const LONG paused = worker.m_nSteps;
    Sleep(50);
    EXPECT_EQ(worker.m_nSteps, paused) << "a paused body went on working";
    EXPECT_TRUE(worker.m_bAtGate);

    worker.Resume();
    EXPECT_EQ(worker.GetState(), CBThread::kRunning);
    EXPECT_FALSE(worker.GateReset());
    EXPECT_TRUE(StepsAdvance(worker));
    EXPECT_FALSE(worker.m_bAtGate);

    worker.Stop();  // the base Stop only asks
    EXPECT_TRUE(worker.StopRequested());
    EXPECT_EQ(WaitForSingleObject(worker.Thread(), kPatienceMs), WAIT_OBJECT_0);
    EXPECT_EQ(worker.m_nEndedByStop, 1);
    EXPECT_EQ(worker.GetState(), CBThread::kFinished);
}

TEST(WorkerThread, StopReleasesAPausedWorker) {
    GateWorker worker;
    ASSERT_TRUE(worker.Start());
    worker.Suspend();
    ASSERT_TRUE(Eventually([&] { return worker.m_bAtGate; }));

    worker.Stop();
    EXPECT_FALSE(worker.GateReset()) << "Stop did not open the gate";
    EXPECT_EQ(WaitForSingleObject(worker.Thread(), kPatienceMs), WAIT_OBJECT_0);
    EXPECT_EQ(worker.m_nEndedByStop, 1) << "the paused body did not leave on its own";
}

TEST(WorkerThread, StartAgainEndsTheFirstRunFirst) {
    GateWorker worker(100);  // takes a while to leave after the request
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(StepsAdvance(worker));
    UniqueHandle first = WyTest::DuplicateForWait(worker.Thread());

    ASSERT_TRUE(worker.Start());
    EXPECT_EQ(WaitForSingleObject(first.get(), 0), WAIT_OBJECT_0) << "first run still going";
    EXPECT_EQ(worker.m_nEndedByStop, 1) << "first run was not ended by its stop request";
    EXPECT_FALSE(worker.StopRequested()) << "the new run starts without a stop request";
    EXPECT_TRUE(Eventually([&] { return worker.m_nRuns == 2; }));
    EXPECT_TRUE(StepsAdvance(worker));
    EXPECT_EQ(worker.m_nMaxInside, 1);
}

TEST(WorkerThread, StartAfterAPauseRunsUngated) {
    GateWorker worker;
    ASSERT_TRUE(worker.Start());
    worker.Suspend();
    ASSERT_TRUE(Eventually([&] { return worker.m_bAtGate; }));
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.GateReset());
    EXPECT_TRUE(StepsAdvance(worker));
    EXPECT_EQ(worker.m_nEndedByStop, 1);
}

TEST(WorkerThread, StopAndCloseWithoutAThreadDoesNothing) {
    GateWorker worker;
    worker.StopAndClose();
    EXPECT_EQ(worker.Thread(), nullptr);
    EXPECT_FALSE(worker.StopRequested());
    EXPECT_EQ(worker.GetState(), CBThread::kCreated);
}

TEST(WorkerThread, StopAndCloseEndsAndClosesTheThread) {
    GateWorker worker;
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(StepsAdvance(worker));
    UniqueHandle thread = WyTest::DuplicateForWait(worker.Thread());
    worker.StopAndClose();
    EXPECT_EQ(worker.Thread(), nullptr);
    EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(worker.m_nEndedByStop, 1);
    worker.StopAndClose();  // again: nothing left to do
    EXPECT_EQ(worker.Thread(), nullptr);
}

// A body that never checks m_bStop is ended once the stop time-out has passed: by StopAndClose,
// and by the destructor.
TEST(WorkerThread, StubbornBodyIsEndedAfterTheStopTimeout) {
    for (bool byDestructor : {false, true}) {
        SCOPED_TRACE(byDestructor ? "destructor" : "StopAndClose");
        StubbornWorker* worker = new StubbornWorker();
        worker->SetStopTimeout(200);
        ASSERT_TRUE(worker->Start());
        LONG seen = g_nStubbornTicks;
        ASSERT_TRUE(Eventually([&] { return g_nStubbornTicks > seen; }));
        UniqueHandle thread = WyTest::DuplicateForWait(worker->Thread());

        if (byDestructor) {
            delete worker;
            worker = nullptr;
        } else {
            worker->StopAndClose();
            EXPECT_EQ(worker->Thread(), nullptr);
        }
        EXPECT_EQ(WaitForSingleObject(thread.get(), kPatienceMs), WAIT_OBJECT_0)
            << "the body was not ended";
        seen = g_nStubbornTicks;
        Sleep(30);
        EXPECT_EQ(g_nStubbornTicks, seen);
        delete worker;
    }
}

// An exception escaping the body must not end the process; the run counts as finished.
TEST(WorkerThread, ThrowingBodyStillFinishes) {
    class Thrower : public CBThread {
    public:
        unsigned ThreadMemberFunc() override { throw 42; }
        HANDLE Thread() const { return m_hThread; }
    } worker;
    ASSERT_TRUE(worker.Start());
    EXPECT_EQ(WaitForSingleObject(worker.Thread(), kPatienceMs), WAIT_OBJECT_0);
    EXPECT_EQ(worker.GetState(), CBThread::kFinished);
}
