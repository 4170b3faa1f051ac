// TraceItemMgrResultsTest.cpp: the item store as the host sees it: selections and check states,
// cleaned traces, scan and recomputed totals, forgetting the store, the clean-progress throttle,
// and the totals a scan gives after a clean of other items.
#include <gtest/gtest.h>

#include "EngineTestKit.h"

using namespace EngineTest;

namespace {

class Results : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_mgr->LoadRules(Rules(Item("a") + Item("b")).c_str()));
    }
    CTraceDataPtr Add(const wchar_t* item, unsigned long long files, unsigned long long bytes) {
        CTraceDataPtr trace = MakeCountTrace(files, bytes);
        m_added = m_mgr.callBack()->AddTraceData(item, trace);
        return trace;
    }

    Manager m_mgr;
    BOOL m_added = FALSE;
};

TEST_F(Results, UnknownItemIsRefusedAndLeavesOutputsAlone) {
    CTraceDataPtr out = MakeCountTrace(7, 0);
    TraceStatMap untouched = {{L"keep", 1}};
    TraceStatMap stat = untouched;

    EXPECT_FALSE(m_mgr.callBack()->AddTraceData(L"nosuch", MakeCountTrace(1, 1)));
    EXPECT_EQ(m_mgr->GetItemCheckState(L"nosuch"), 1);
    EXPECT_FALSE(m_mgr->GetTraceData(L"nosuch", 0, &out));
    EXPECT_EQ(out->m_mapNumber[L"filecount"], 7u);
    EXPECT_FALSE(m_mgr->SetTraceDataChecked(L"nosuch", 0, FALSE));
    EXPECT_FALSE(m_mgr->SetItemChecked(L"nosuch", FALSE));
    EXPECT_TRUE(m_mgr->GetItemResult(L"nosuch", &stat, FALSE));
    EXPECT_EQ(stat, untouched) << "recomputed totals of an unknown item: output left alone";
    EXPECT_FALSE(m_mgr->GetItemCleanResult(L"nosuch", &stat));
    EXPECT_EQ(stat, untouched);
    EXPECT_TRUE(m_mgr->GetItemResult(L"nosuch", &stat, TRUE));
    EXPECT_TRUE(stat.empty()) << "scan totals of an unknown item: empty";
}

TEST_F(Results, CheckStateFollowsTheVisibleTraces) {
    EXPECT_EQ(m_mgr->GetItemCheckState(L"a"), 3) << "empty list";
    Add(L"a", 1, 10);
    Add(L"a", 1, 20);
    EXPECT_EQ(m_mgr->GetItemCheckState(L"a"), 3) << "found traces start checked";

    const struct {
        const char* step;
        int index;  // -1: SetItemChecked
        BOOL checked;
        int state;
    } steps[] = {
        {"second off", 1, FALSE, 2},
        {"all off", -1, FALSE, 1},
        {"first on", 0, TRUE, 2},
        {"all on", -1, TRUE, 3},
    };
    for (const auto& step : steps) {
        if (step.index < 0)
            EXPECT_TRUE(m_mgr->SetItemChecked(L"a", step.checked)) << step.step;
        else
            EXPECT_TRUE(m_mgr->SetTraceDataChecked(L"a", step.index, step.checked)) << step.step;
        EXPECT_EQ(m_mgr->GetItemCheckState(L"a"), step.state) << step.step;
    }
    for (int index : {-1, 2}) {
        CTraceDataPtr out;
        EXPECT_FALSE(m_mgr->SetTraceDataChecked(L"a", index, TRUE)) << index;
        EXPECT_FALSE(m_mgr->GetTraceData(L"a", index, &out)) << index;
        EXPECT_FALSE(out) << index;
    }
}

TEST_F(Results, CleanedTracesAreInvisibleButKeepTheirIndex) {
    CTraceDataPtr cleaned = Add(L"a", 1, 100);
    cleaned->m_bCleaned = TRUE;
    cleaned->m_bCheck = FALSE;
    EXPECT_EQ(m_mgr->GetItemCheckState(L"a"), 3) << "nothing visible";

    CTraceDataPtr out;
    EXPECT_FALSE(m_mgr->GetTraceData(L"a", 0, &out));
    EXPECT_TRUE(m_mgr->SetTraceDataChecked(L"a", 0, TRUE));
    EXPECT_TRUE(cleaned->m_bCheck) << "the index still addresses the cleaned trace";
    EXPECT_TRUE(m_mgr->SetItemChecked(L"a", FALSE));
    EXPECT_TRUE(cleaned->m_bCheck) << "SetItemChecked passes over cleaned traces";

    CTraceDataPtr visible = Add(L"a", 1, 30);
    visible->m_bCheck = FALSE;
    EXPECT_EQ(m_mgr->GetItemCheckState(L"a"), 1);
    ASSERT_TRUE(m_mgr->GetTraceData(L"a", 1, &out));
    EXPECT_EQ(out.get(), visible.get());
    EXPECT_EQ(visible->m_nRef, 3) << "ours, the store's and the one handed out";

    TraceStatMap recomputed = {{L"stale", 9}};
    m_mgr->GetItemResult(L"a", &recomputed, FALSE);
    EXPECT_EQ(recomputed, (TraceStatMap{{L"filecount", 1}, {L"filesize", 30}}));
    TraceStatMap scan;
    m_mgr->GetItemResult(L"a", &scan, TRUE);
    EXPECT_EQ(scan, (TraceStatMap{{L"filecount", 2}, {L"filesize", 130}}));
}

TEST_F(Results, TotalsSumPerItemAndOverAllItems) {
    Add(L"a", 1, 10);
    EXPECT_TRUE(m_added);
    Add(L"a", 2, 5);
    Add(L"b", 1, 1000);
    TraceStatMap total = {{L"stale", 1}};
    EXPECT_TRUE(m_mgr->GetTotalResult(&total));
    EXPECT_EQ(total, (TraceStatMap{{L"filecount", 4}, {L"filesize", 1015}}));
    TraceStatMap a;
    m_mgr->GetItemResult(L"a", &a, TRUE);
    EXPECT_EQ(a, (TraceStatMap{{L"filecount", 3}, {L"filesize", 15}}));
}

TEST_F(Results, ClearItemStoreForgetsEveryItem) {
    Add(L"a", 1, 10);
    EXPECT_TRUE(m_mgr->ClearItemStore());

    EXPECT_EQ(m_mgr->GetItemCheckState(L"a"), 1);
    TraceStatMap stat = {{L"stale", 1}};
    m_mgr->GetItemResult(L"a", &stat, TRUE);
    EXPECT_TRUE(stat.empty());
    EXPECT_TRUE(m_mgr->GetTotalResult(&stat));
    EXPECT_TRUE(stat.empty());
    CTraceDataPtr out;
    EXPECT_FALSE(m_mgr->GetTraceData(L"a", 0, &out));
    Add(L"a", 1, 10);
    EXPECT_FALSE(m_added) << "no item is known until rules are loaded again";
}

TEST_F(Results, CanNotifyThrottlesEachItemOnItsOwn) {
    ITraceMgrCallBack* callBack = m_mgr.callBack();
    EXPECT_TRUE(callBack->CanNotify(L"a"));
    EXPECT_FALSE(callBack->CanNotify(L"a")) << "right after the first";
    EXPECT_TRUE(callBack->CanNotify(L"b")) << "another item is not affected";
    ::Sleep(120);  // more than twice the interval
    EXPECT_TRUE(callBack->CanNotify(L"a")) << "once the interval has passed";
    EXPECT_FALSE(callBack->CanNotify(L"a")) << "right after that";
}

class ResultsAcrossPasses : public Results {
protected:
    LastCleanLock m_lastClean;
    RecordingHost m_host;
    RecordingReports m_reports;  // keeps the rows away from a real report
};

TEST_F(ResultsAcrossPasses, ScanAfterACleanOfAnotherItemCountsItsTraces) {
    m_mgr->AddScanItem(L"a");
    ASSERT_TRUE(RunClean(m_mgr, m_host));  // replaces the scan totals by those of "a" alone

    BOOL added = FALSE;
    m_host.hook = [&](const std::wstring& event, const std::wstring& name) {
        if (event == L"scan-begin" && name == L"b")
            added = m_mgr.callBack()->AddTraceData(L"b", MakeCountTrace(1, 512));
    };
    m_mgr->ClearScanItems();
    m_mgr->AddScanItem(L"b");
    ASSERT_TRUE(RunScan(m_mgr, m_host));
    m_host.hook = nullptr;

    EXPECT_TRUE(added);
    TraceStatMap scan;
    m_mgr->GetItemResult(L"b", &scan, TRUE);
    EXPECT_EQ(scan[L"filecount"], 1u);
    EXPECT_EQ(scan[L"filesize"], 512u);
    ASSERT_EQ(m_reports.Timings().size(), 2u);
    EXPECT_EQ(m_reports.Timings()[1].count, 1u);
    EXPECT_EQ(m_reports.Timings()[1].size, 512u);
}

TEST_F(ResultsAcrossPasses, ScanAfterClearItemStoreKeepsNothing) {
    EXPECT_TRUE(m_mgr->ClearItemStore());
    BOOL added = TRUE;
    m_host.hook = [&](const std::wstring& event, const std::wstring& name) {
        if (event == L"scan-begin" && name == L"b")
            added = m_mgr.callBack()->AddTraceData(L"b", MakeCountTrace(1, 512));
    };
    m_mgr->AddScanItem(L"b");
    ASSERT_TRUE(RunScan(m_mgr, m_host));
    m_host.hook = nullptr;

    EXPECT_FALSE(added);
    EXPECT_EQ(m_mgr->GetItemCheckState(L"b"), 1);
}

}  // namespace
