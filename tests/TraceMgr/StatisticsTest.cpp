// StatisticsTest.cpp: what a pass reports: the data-report rows (items before their top-level
// group, nothing for items that found nothing countable) and the timing record, for a scan and
// for a clean of real files.
#include <gtest/gtest.h>

#include <map>

#include "EngineTestKit.h"
#include "support/TestSupport.h"

using namespace EngineTest;

namespace {

struct ExpectedRow {
    int kind;
    const char* name;
    BOOL recommend;
    unsigned long long total, filecount, regcount, tracecount, filesize;
};

void ExpectRows(const std::vector<DataReportRow>& rows, const std::vector<ExpectedRow>& want) {
    ASSERT_EQ(rows.size(), want.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const DataReportRow& row = rows[i];
        const ExpectedRow& w = want[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(row.kind, w.kind);
        EXPECT_EQ(row.name, w.name);
        EXPECT_EQ(row.title, std::string("T ") + w.name);
        EXPECT_EQ(row.recommend, w.recommend);
        EXPECT_EQ(row.total, w.total);
        EXPECT_EQ(row.filecount, w.filecount);
        EXPECT_EQ(row.regcount, w.regcount);
        EXPECT_EQ(row.tracecount, w.tracecount);
        EXPECT_EQ(row.filesize, w.filesize);
    }
}

class Statistics : public ::testing::Test {
protected:
    LastCleanLock m_lastClean;
    RecordingHost m_host;
    RecordingReports m_reports;
    RecordingHistory m_history;
    Manager m_mgr;
};

TEST_F(Statistics, ScanRowsGoItemFirstAndSkipItemsWithNothingCounted) {
    const std::string nodes =
        Group("g1", Item("i1", "", true, "T i1") + Item("i2", "", false, "T i2"), "T g1") +
        Group("g2", Group("sub", Item("i4", "", false, "T i4"), "T sub"), "T g2") +
        Item("i3", "", true, "T i3");
    ASSERT_TRUE(m_mgr->LoadRules(Rules(nodes).c_str()));

    // What each item's atoms would find, handed in as an atom would.
    std::map<std::wstring, std::vector<CTraceDataPtr>> found = {
        {L"i1", {MakeCountTrace(1, 10), MakeCountTrace(1, 10), MakeCountTrace(1, 10)}},
        {L"i3", {MakeCountTrace(0, 4096)}},
        {L"i4", {MakeCountTrace(0, 0, 2), MakeCountTrace(0, 0, 0, 1)}},
    };
    m_host.hook = [&](const std::wstring& event, const std::wstring& name) {
        if (event != L"scan-begin") return;
        for (const auto& trace : found[name]) m_mgr.callBack()->AddTraceData(name, trace);
    };
    for (const wchar_t* name : {L"i1", L"i2", L"i3", L"i4"}) m_mgr->AddScanItem(name);
    m_mgr->SetReportSource(7);
    ASSERT_TRUE(RunScan(m_mgr, m_host));
    m_host.hook = nullptr;

    ExpectRows(m_reports.Rows(), {
                                     {2, "i1", TRUE, 3, 3, 0, 0, 30},
                                     {1, "g1", FALSE, 3, 3, 0, 0, 30},
                                     {2, "i4", FALSE, 3, 0, 2, 1, 0},
                                     {1, "g2", FALSE, 3, 0, 2, 1, 0},
                                 });
    EXPECT_EQ(m_reports.Modes(), (std::vector<unsigned short>{1}));
    EXPECT_EQ(m_reports.source, 7);
    ASSERT_EQ(m_reports.Timings().size(), 1u);
    EXPECT_EQ(m_reports.Timings()[0].count, 6u);
    EXPECT_EQ(m_reports.Timings()[0].size, 30u + 4096u);

    // Reading the totals gave every item all four names.
    TraceStatMap i2;
    m_mgr->GetItemResult(L"i2", &i2, TRUE);
    EXPECT_EQ(i2, (TraceStatMap{{L"filecount", 0}, {L"filesize", 0}, {L"regcount", 0},
                                {L"tracecount", 0}}));
}

TEST_F(Statistics, CleanReportsWhatWasDueAndKeepsWhatTheHostDeselected) {
    WyTest::TempDir dir(L"engstat");
    std::vector<std::wstring> files;
    unsigned long long bytes = 0;
    for (int i = 0; i < 4; ++i) {
        auto made = MakeFiles(dir / std::to_wstring(i), 1, 100 * (i + 1));
        files.push_back(made[0]);
        bytes += 100 * (i + 1);
    }
    ASSERT_TRUE(m_mgr->LoadRules(
        Rules(Group("g", Item("a", FileAtom(dir.path()), false, "T a"), "T g")).c_str()));
    m_mgr->AddScanItem(L"a");
    ASSERT_TRUE(RunScan(m_mgr, m_host));
    TraceStatMap scan;
    m_mgr->GetItemResult(L"a", &scan, TRUE);
    ASSERT_EQ(scan[L"filecount"], 4u) << "the file atom found the files";

    CTraceDataPtr kept;
    ASSERT_TRUE(m_mgr->GetTraceData(L"a", 0, &kept));
    ASSERT_TRUE(m_mgr->SetTraceDataChecked(L"a", 0, FALSE));
    const std::wstring keptPath = kept->m_mapString[L"filepath"];
    const unsigned long long keptSize = kept->m_mapNumber[L"filesize"];

    ASSERT_TRUE(RunClean(m_mgr, m_host));

    for (const auto& file : files) EXPECT_EQ(WyTest::FileExists(file), file == keptPath);
    ASSERT_EQ(m_reports.Timings().size(), 2u);
    const RunTimingRecord clean = m_reports.Timings()[1];
    EXPECT_EQ(clean.kind, 403u);
    EXPECT_EQ(clean.count, 4u) << "measured before any trace went";
    EXPECT_EQ(clean.size, bytes);
    EXPECT_EQ(m_reports.Modes(), (std::vector<unsigned short>{1, 2}));
    auto rows = m_reports.Rows();
    ASSERT_EQ(rows.size(), 4u) << "item and group, after the scan and at the clean";
    EXPECT_EQ(rows[2].name, "a");
    EXPECT_EQ(rows[2].total, 4u);

    TraceStatMap progress;
    ASSERT_TRUE(m_mgr->GetItemCleanResult(L"a", &progress));
    EXPECT_EQ(progress[L"filecount"], 1u);
    EXPECT_EQ(progress[L"filesize"], keptSize);
    TraceStatMap left;
    m_mgr->GetItemResult(L"a", &left, FALSE);
    EXPECT_EQ(left, (TraceStatMap{{L"filecount", 1}, {L"filesize", keptSize}}));
    EXPECT_EQ(m_mgr->GetItemCheckState(L"a"), 1);
    // From the clean on, the scan totals are the clean's prepared totals.
    m_mgr->GetItemResult(L"a", &scan, TRUE);
    EXPECT_EQ(scan[L"filecount"], 4u);
    EXPECT_EQ(m_history.commits, 1);
    EXPECT_EQ(m_host.Events(), (std::vector<std::wstring>{L"clean-begin root", L"clean-begin a",
                                                          L"clean-end a 0",
                                                          L"clean-end root 0"}));
}

}  // namespace
