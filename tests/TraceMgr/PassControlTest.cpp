// PassControlTest.cpp: the host's view of a pass: the events it sees for a work list, the work
// list frozen while a pass runs, stopping and pausing a pass, and a scan whose worker cannot be
// created.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "EngineTestKit.h"
#include "TraceAtoms/TraceFilter.h"
#include "support/TestSupport.h"

using namespace EngineTest;

namespace {

typedef std::vector<std::wstring> Events;

class PassControl : public ::testing::Test {
protected:
    // Also after a failed assertion: the worker has ended before the hook and what it uses go
    // (a test's own gate lets the worker go as the test returns).
    void TearDown() override {
        m_mgr.EndPass();
        m_host.hook = nullptr;
    }

    LastCleanLock m_lastClean;  // these tests scan
    RecordingHost m_host;
    RecordingReports m_reports;
    RecordingHistory m_history;
    Manager m_mgr;              // last: destroyed first, while the sinks still exist
};

TEST_F(PassControl, EmptyWorkListSendsOnlyTheRootEventsAndAZeroRecord) {
    ASSERT_TRUE(RunScan(m_mgr, m_host));
    EXPECT_EQ(m_host.Events(), (Events{L"scan-begin root", L"scan-end root 0"}));

    ASSERT_TRUE(RunClean(m_mgr, m_host));
    EXPECT_EQ(m_host.Events(), (Events{L"clean-begin root", L"clean-end root 0"}));

    auto timings = m_reports.Timings();
    ASSERT_EQ(timings.size(), 2u);
    const DWORD kinds[] = {402, 403};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(timings[i].kind, kinds[i]);
        EXPECT_EQ(timings[i].count, 0u);
        EXPECT_EQ(timings[i].size, 0u);
    }
    EXPECT_TRUE(m_reports.Rows().empty());
    EXPECT_EQ(m_reports.Modes(), (std::vector<unsigned short>{1, 2}));
    EXPECT_EQ(m_history.commits, 1);
}

TEST_F(PassControl, UnknownAndRepeatedNamesGetTheirEventsInOrder) {
    ASSERT_TRUE(m_mgr->LoadRules(Rules(Item("known")).c_str()));
    for (const wchar_t* name : {L"nosuch", L"known", L"nosuch"}) m_mgr->AddScanItem(name);

    ASSERT_TRUE(RunScan(m_mgr, m_host));
    EXPECT_EQ(m_host.Events(),
              (Events{L"scan-begin root", L"scan-begin nosuch", L"scan-end nosuch 0",
                      L"scan-begin known", L"scan-end known 0", L"scan-begin nosuch",
                      L"scan-end nosuch 0", L"scan-end root 0"}));

    m_mgr->ClearScanItems();
    ASSERT_TRUE(RunScan(m_mgr, m_host));
    EXPECT_EQ(m_host.Events(), (Events{L"scan-begin root", L"scan-end root 0"}));
}

TEST_F(PassControl, WorkListIsFrozenAndScanRefusedWhileAScanRuns) {
    m_mgr->AddScanItem(L"first");
    Gate gate;
    m_host.hook = [&](const std::wstring& event, const std::wstring& name) {
        if (event == L"scan-begin" && name == L"root") gate.Hold();
    };
    m_mgr->SetHostCallBack(&m_host);
    ASSERT_TRUE(m_mgr->StartScan());
    ASSERT_TRUE(gate.WaitReached());

    m_mgr->AddScanItem(L"added");
    m_mgr->ClearScanItems();
    BOOL second = m_mgr->StartScan();
    gate.Release();
    ASSERT_TRUE(m_host.rootEnded.Wait());
    ASSERT_TRUE(m_mgr.WaitWorkerDone());
    m_host.hook = nullptr;

    EXPECT_FALSE(second);
    EXPECT_EQ(m_host.Events(), (Events{L"scan-begin root", L"scan-begin first",
                                       L"scan-end first 0", L"scan-end root 0"}));

    // Idle again: the list takes names, and the next scan runs.
    m_mgr->AddScanItem(L"added");
    ASSERT_TRUE(RunScan(m_mgr, m_host));
    EXPECT_EQ(m_host.Events(),
              (Events{L"scan-begin root", L"scan-begin first", L"scan-end first 0",
                      L"scan-begin added", L"scan-end added 0", L"scan-end root 0"}));
}

// Right after a start the new worker may not have run yet, and the state still says the last
// run finished: the host's Stop and a following start must wait for the new worker all the
// same, or they return while it runs (and a clean would start beside the scan).
TEST_F(PassControl, StopOrStartRightAfterAStartWaitsForThatPass) {
    m_mgr->SetHostCallBack(&m_host);
    ASSERT_TRUE(RunScan(m_mgr, m_host));  // leaves the state at "finished"
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        m_host.ClearEvents();
        ASSERT_TRUE(m_mgr->StartScan());
        m_mgr->Stop(FALSE);
        EXPECT_TRUE(m_host.rootEnded.IsSet()) << "Stop returned before the pass ended";
        ASSERT_TRUE(m_mgr.WaitWorkerDone());

        m_host.ClearEvents();
        ASSERT_TRUE(m_mgr->StartScan());
        ASSERT_TRUE(m_mgr->StartClean());
        ASSERT_TRUE(m_mgr.WaitWorkerDone());
        for (int i = 0; i < 3000 && m_host.Events().size() < 4; ++i) ::Sleep(5);
        EXPECT_EQ(m_host.Events(), (Events{L"scan-begin root", L"scan-end root 0",
                                           L"clean-begin root", L"clean-end root 0"}));
    }
}

// Holds the worker at the begin event of item "a" and pauses the pass there, so that the
// item's atom blocks at its first check.
class PausedPass : public PassControl {
protected:
    void StartPausedAt(const wchar_t* beginEvent, PassMode mode) {
        ASSERT_TRUE(EngineTest::StartPausedAt(m_mgr, m_host, m_gate, mode, beginEvent, L"a"));
    }
    void LoadTwoItems(int filesInA) {
        m_filesA = MakeFiles(m_dirA.path(), filesInA, 64);
        m_filesB = MakeFiles(m_dirB.path(), 3, 64);
        ASSERT_TRUE(m_mgr->LoadRules(
            Rules(Item("a", FileAtom(m_dirA.path())) + Item("b", FileAtom(m_dirB.path())))
                .c_str()));
        m_mgr->AddScanItem(L"a");
        m_mgr->AddScanItem(L"b");
    }
    void TearDown() override {
        m_gate.Release();
        PassControl::TearDown();
    }

    Gate m_gate;
    WyTest::TempDir m_dirA{L"enga"};
    WyTest::TempDir m_dirB{L"engb"};
    std::vector<std::wstring> m_filesA, m_filesB;
};

TEST_F(PausedPass, StopDuringAScanEndsTheItemCancelledAndBeginsNoOther) {
    LoadTwoItems(20);
    for (BOOL closeThread : {FALSE, TRUE}) {
        SCOPED_TRACE(closeThread ? "stop and close" : "stop");
        StartPausedAt(L"scan-begin", PassMode::kScan);
        m_mgr->Stop(closeThread);  // returns once the worker has ended
        EXPECT_EQ(m_mgr->GetState(), CBThread::kFinished);
        EXPECT_EQ(m_host.Events(), (Events{L"scan-begin root", L"scan-begin a",
                                           L"scan-end a 1", L"scan-end root 1"}));
    }
    // The closing steps still ran.
    ASSERT_EQ(m_reports.Timings().size(), 2u);
    EXPECT_EQ(m_reports.Timings()[1].kind, 402u);
    // A stopped scan leaves later scans possible.
    ASSERT_TRUE(RunScan(m_mgr, m_host));
    EXPECT_EQ(m_host.Events().back(), L"scan-end root 0");
}

TEST_F(PausedPass, CleanStartedDuringAPausedScanEndsItAndRuns) {
    LoadTwoItems(5);
    StartPausedAt(L"scan-begin", PassMode::kScan);
    m_host.hook = nullptr;
    ASSERT_TRUE(m_mgr->StartClean());  // stops and waits for the scan first
    ASSERT_TRUE(m_reports.timingOffered.Wait());
    for (int i = 0; i < 3000 && m_reports.Timings().size() < 2; ++i) ::Sleep(5);
    ASSERT_TRUE(m_mgr.WaitWorkerDone());

    // The stopped scan found nothing of "b"; "a" was scanned in part or not at all, and its
    // traces (if any) were cleaned.
    EXPECT_EQ(m_host.Events(),
              (Events{L"scan-begin root", L"scan-begin a", L"scan-end a 0", L"scan-end root 0",
                      L"clean-begin root", L"clean-begin a", L"clean-end a 0", L"clean-begin b",
                      L"clean-end b 0", L"clean-end root 0"}));
    EXPECT_EQ(CountExisting(m_filesB), 3);
}

TEST_F(PausedPass, CleanPausedRemovesNothingUntilResumed) {
    LoadTwoItems(20);
    ASSERT_TRUE(RunScan(m_mgr, m_host));
    TraceStatMap totals;
    m_mgr->GetItemResult(L"a", &totals, TRUE);
    ASSERT_EQ(totals[L"filecount"], 20u) << "the file atom found the files";

    StartPausedAt(L"clean-begin", PassMode::kClean);
    ::Sleep(300);
    EXPECT_EQ(CountExisting(m_filesA), 20);
    EXPECT_EQ(m_mgr->GetState(), CBThread::kSuspended);
    EXPECT_FALSE(m_host.rootEnded.IsSet());
    m_mgr->AddScanItem(L"late");  // a clean freezes the work list too

    m_mgr->Resume();
    ASSERT_TRUE(m_host.rootEnded.Wait());
    ASSERT_TRUE(m_mgr.WaitWorkerDone());
    EXPECT_EQ(CountExisting(m_filesA), 0);
    EXPECT_EQ(CountExisting(m_filesB), 0);
    EXPECT_EQ(m_host.Events(),
              (Events{L"clean-begin root", L"clean-begin a", L"clean-end a 0", L"clean-begin b",
                      L"clean-end b 0", L"clean-end root 0"}));
}

TEST_F(PausedPass, StopWhilePausedEndsTheClean) {
    LoadTwoItems(40);
    ASSERT_TRUE(RunScan(m_mgr, m_host));

    StartPausedAt(L"clean-begin", PassMode::kClean);
    m_mgr->Stop(FALSE);
    EXPECT_EQ(m_mgr->GetState(), CBThread::kFinished);
    EXPECT_EQ(m_host.Events(), (Events{L"clean-begin root", L"clean-begin a", L"clean-end a 1",
                                       L"clean-end root 1"}));
    // The atom may finish the trace it held when it woke; it stops at its next check.
    EXPECT_GE(CountExisting(m_filesA), 20);
    EXPECT_EQ(CountExisting(m_filesB), 3);
    EXPECT_EQ(m_history.commits, 1);
}

TEST_F(PausedPass, CurrentPathNeedsRoomForTheTerminator) {
    wchar_t buffer[300];
    EXPECT_FALSE(m_mgr->GetCurrentPath(buffer, 300)) << "no pass runs";
    LoadTwoItems(3);
    ASSERT_TRUE(RunScan(m_mgr, m_host));  // leaves the atom's last progress text behind

    StartPausedAt(L"scan-begin", PassMode::kScan);
    bool running = false;
    for (int i = 0; i < 2000 && !running; ++i) {
        running = m_mgr->GetCurrentPath(buffer, 300) != FALSE;
        if (!running) ::Sleep(5);
    }
    ASSERT_TRUE(running);
    std::wstring text = buffer;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.compare(0, m_dirA.path().size(), m_dirA.path()), 0) << "a path of item a";

    const UINT length = static_cast<UINT>(text.size());
    std::vector<wchar_t> exact(length + 1, L'#');
    EXPECT_FALSE(m_mgr->GetCurrentPath(exact.data(), length));
    EXPECT_TRUE(m_mgr->GetCurrentPath(exact.data(), length + 1));
    EXPECT_EQ(std::wstring(exact.data()), text);
    EXPECT_FALSE(m_mgr->GetCurrentPath(nullptr, 300));
    EXPECT_FALSE(m_mgr->GetCurrentPath(buffer, 0));

    m_mgr->Resume();
    ASSERT_TRUE(m_host.rootEnded.Wait());
    ASSERT_TRUE(m_mgr.WaitWorkerDone());
}

// A name the list cannot copy: the host gets no exception and the list stays as it was.
TEST_F(PassControl, AddScanItemThatCannotCopyItsNameThrowsNothing) {
    m_mgr->AddScanItem(L"first");
    const std::wstring huge(8 << 20, L'x');  // 16 MiB: no block of the reserved space fits it
    bool threw = false;
    {
        AddressSpaceHold hold;
        try {
            m_mgr->AddScanItem(huge);
        } catch (...) {
            threw = true;
        }
    }
    EXPECT_FALSE(threw);
    ASSERT_TRUE(RunScan(m_mgr, m_host));
    EXPECT_EQ(m_host.Events(), (Events{L"scan-begin root", L"scan-begin first",
                                       L"scan-end first 0", L"scan-end root 0"}));
}

// A host sink or a statistics step that throws ends the pass as a stop would: the root end
// event says cancelled, the flags are cleared, a clean's history is committed, and the next
// pass runs.
TEST_F(PassControl, PassThatThrowsEndsAndTheNextOneRuns) {
    ASSERT_TRUE(m_mgr->LoadRules(Rules(Item("a") + Item("b")).c_str()));
    const struct {
        const char* label;
        PassMode mode;
        const wchar_t* event;  // the host event that throws, if any
        const wchar_t* name;
        bool statisticsFail;   // the clean's statistics step throws
        Events seen;
        LONG commits;
    } rows[] = {
        {"scan, root begin", PassMode::kScan, L"scan-begin", L"root", false,
         {L"scan-begin root", L"scan-end root 1"}, 0},
        {"scan, item begin", PassMode::kScan, L"scan-begin", L"a", false,
         {L"scan-begin root", L"scan-begin a", L"scan-end root 1"}, 0},
        {"clean, root begin", PassMode::kClean, L"clean-begin", L"root", false,
         {L"clean-begin root", L"clean-end root 1"}, 1},
        {"clean, statistics", PassMode::kClean, L"", L"", true,
         {L"clean-begin root", L"clean-end root 1"}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const LONG commits = m_history.commits;
        m_reports.failMode = row.statisticsFail;
        m_mgr->ClearScanItems();
        m_mgr->AddScanItem(L"a");
        m_mgr->AddScanItem(L"b");
        m_host.hook = [&row](const std::wstring& event, const std::wstring& name) {
            if (event == row.event && name == row.name) throw std::runtime_error("host failed");
        };
        m_host.ClearEvents();
        m_mgr->SetHostCallBack(&m_host);
        ASSERT_TRUE(row.mode == PassMode::kClean ? m_mgr->StartClean() : m_mgr->StartScan());
        EXPECT_TRUE(m_host.rootEnded.Wait(5000)) << "no root end event";
        ASSERT_TRUE(m_mgr.WaitWorkerDone());
        m_host.hook = nullptr;
        m_reports.failMode = false;
        EXPECT_EQ(m_host.Events(), row.seen);
        EXPECT_EQ(m_history.commits - commits, row.commits);

        m_mgr->ClearScanItems();  // refused while a flag of the failed pass stays set
        ASSERT_TRUE(RunPass(m_mgr, m_host, row.mode)) << "the manager is jammed";
        EXPECT_EQ(m_host.Events().size(), 2u) << "the work list took the new, empty list";
    }
}

// Rules loaded while a pass runs would change what the worker reads without a lock: refused,
// and nothing of them is kept.
TEST_F(PassControl, RulesAreRefusedWhileAPassRuns) {
    const std::string late = "<?xml version=\"1.0\"?><trace><filters><filter name=\"late\" "
                             "column=\"filename\" relation=\"is\" value=\"x\" "
                             "action=\"include\"/></filters><tree>" +
                             Item("late") + "</tree></trace>";
    WyTest::TempDir dir(L"engrules");
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"late.xml", late));
    for (PassMode mode : {PassMode::kScan, PassMode::kClean}) {
        SCOPED_TRACE(mode == PassMode::kScan ? "scan" : "clean");
        Gate gate;
        m_host.hook = [&](const std::wstring& event, const std::wstring& name) {
            if (event.find(L"-begin") != std::wstring::npos && name == L"root") gate.Hold();
        };
        m_host.ClearEvents();
        m_mgr->SetHostCallBack(&m_host);
        ASSERT_TRUE(mode == PassMode::kClean ? m_mgr->StartClean() : m_mgr->StartScan());
        ASSERT_TRUE(gate.WaitReached());
        EXPECT_FALSE(m_mgr->LoadRules(late.c_str()));
        EXPECT_FALSE(m_mgr->LoadRulesFromFile((dir / L"late.xml").c_str()));
        gate.Release();
        ASSERT_TRUE(m_host.rootEnded.Wait());
        ASSERT_TRUE(m_mgr.WaitWorkerDone());
        m_host.hook = nullptr;

        std::set<std::wstring> names;
        m_mgr->GetItemNames(&names);
        EXPECT_TRUE(names.empty());
        TraceNode* root = nullptr;
        m_mgr->GetRootNode(&root);
        EXPECT_TRUE(root->m_mapChild.empty());
        EXPECT_EQ(GetTraceFilters().count(L"late"), 0u);
    }
    EXPECT_TRUE(m_mgr->LoadRulesFromFile((dir / L"late.xml").c_str())) << "idle again";
    EXPECT_EQ(GetTraceFilters().count(L"late"), 1u);
}

TEST_F(PassControl, ScanWhoseWorkerCannotStartDoesNotBlockLaterScans) {
    m_mgr->SetHostCallBack(&m_host);
    AddressSpaceHold hold;
    BOOL refused = !m_mgr->StartScan();
    hold.Free();
    if (!refused) {
        m_host.rootEnded.Wait();
        m_mgr.WaitWorkerDone();
        GTEST_SKIP() << "the worker started despite the reserved address space";
    }

    ASSERT_TRUE(RunScan(m_mgr, m_host));
    EXPECT_EQ(m_host.Events(), (Events{L"scan-begin root", L"scan-end root 0"}));
}

TEST_F(PassControl, CleanWithoutAHostSinkCommitsTheHistory) {
    ASSERT_TRUE(m_mgr->StartClean());
    ASSERT_TRUE(m_reports.timingOffered.Wait());
    ASSERT_TRUE(m_mgr.WaitWorkerDone());
    EXPECT_EQ(m_history.commits, 1);
    EXPECT_TRUE(m_host.Events().empty());
}

}  // namespace
