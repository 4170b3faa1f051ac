// OutOfMemoryStopTest.cpp: an atom that runs out of memory stops the pass as a host's stop
// would: the item and root end events say it was cut short, no later item runs, and what was
// kept before stays; the next pass runs in full.
#include <gtest/gtest.h>

#include "EngineTestKit.h"
#include "support/TestSupport.h"

using namespace EngineTest;

namespace {

typedef std::vector<std::wstring> Events;

TEST(OutOfMemoryStop, ThePassEndsCutShortAndTheNextOneRunsInFull) {
    LastCleanLock lastClean;
    RecordingHost host;
    RecordingReports reports;
    WyTest::TempDir dirA(L"oomA"), dirB(L"oomB");
    MakeFiles(dirA.path(), 2, 8);
    MakeFiles(dirB.path(), 3, 8);
    Manager mgr;
    ASSERT_TRUE(mgr->LoadRules(
        Rules(Item("oa", FileAtom(dirA.path())) + Item("ob", FileAtom(dirB.path()))).c_str()));
    mgr->AddScanItem(L"oa");
    mgr->AddScanItem(L"ob");

    // After a's traces are kept, before its end event: as if its atom had run out of memory.
    host.hook = [&](const std::wstring& event, const std::wstring& name) {
        if (event == L"scan-begin" && name == L"oa") mgr->AsCallBack()->OnOutOfMemory();
    };
    ASSERT_TRUE(RunScan(mgr, host));
    host.hook = nullptr;
    EXPECT_EQ(host.Events(), (Events{L"scan-begin root", L"scan-begin oa", L"scan-end oa 1",
                                     L"scan-end root 1"}));
    EXPECT_TRUE(mgr->AsCallBack()->IsStopped());

    ASSERT_TRUE(RunScan(mgr, host));
    EXPECT_EQ(host.Events(), (Events{L"scan-begin root", L"scan-begin oa", L"scan-end oa 0",
                                     L"scan-begin ob", L"scan-end ob 0", L"scan-end root 0"}));
    EXPECT_FALSE(mgr->AsCallBack()->IsStopped());
    TraceStatMap b;
    mgr->GetItemResult(L"ob", &b, FALSE);
    EXPECT_EQ(b[L"filecount"], 3u);
    mgr.EndPass();
}

}  // namespace
