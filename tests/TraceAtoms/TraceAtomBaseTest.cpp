// TraceAtomBaseTest.cpp: the shared part of every atom: the cleaning loop, talking to the manager,
// the base attributes, the filter list, and a reference count that stays exact while two threads
// take and drop references at once.
#include <windows.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <set>
#include <thread>
#include <vector>

#include "Common/WyCommonlib/WyCommon.h"
#include "support/TestDoubles.h"
#include "support/TraceBuilders.h"

using namespace WyTest;

namespace {

class AtomBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_atom.m_strName = L"item";
        m_atom.m_nType = TRACE_FILE;
        m_atom.m_pCallBack = &m_callBack;
    }
    // Hands the trace to the atom as a scan would.
    CTraceData* Add(CTraceData* trace) {
        m_atom.AddTrace(trace);
        return trace;
    }

    TestAtom m_atom;
    RecordingCallBack m_callBack;
    RecordingHistory m_history;
};

const tinyxml2::XMLElement* ParseAtom(tinyxml2::XMLDocument& document, const char* xml) {
    EXPECT_EQ(tinyxml2::XML_SUCCESS, document.Parse(xml));
    return document.FirstChildElement("atom");
}

}  // namespace

TEST_F(AtomBaseTest, CleanSkipsDeselectedTracesAndRecordsTheRest) {
    CTraceData* file = Add(MakeTrace(TRACE_FILE, {{L"filepath", L"C:\\t\\a.tmp"}},
                                     {{L"filecount", 1}, {L"filesize", 10}}));
    CTraceData* kept = Add(MakeTrace(TRACE_FILE, {{L"filepath", L"C:\\t\\b.tmp"}},
                                     {{L"filecount", 1}, {L"filesize", 20}}));
    CTraceData* reg = Add(MakeTrace(TRACE_REG, {{L"regpath", L"HKCU\\Software\\x"}},
                                    {{L"regcount", 1}}));
    kept->m_bCheck = FALSE;  // the host deselected it
    const TraceStatMap totals = {{L"filecount", 2}, {L"filesize", 30}, {L"regcount", 1}};

    EXPECT_TRUE(m_atom.Clean(totals));

    EXPECT_EQ((std::vector<CTraceData*>{file, reg}), m_atom.m_vecCleaned);
    EXPECT_EQ((std::vector<CTraceData*>{file, reg}), m_callBack.m_vecToClean);
    // The atom's list, the manager's list and the loop's own holder.
    EXPECT_EQ((std::vector<LONG>{3, 3}), m_callBack.m_vecRefDuringClean);
    EXPECT_FALSE(kept->m_bCleaned);
    ASSERT_EQ(2u, m_history.m_vecRows.size());
    EXPECT_EQ("File", m_history.m_vecRows[0].type);
    EXPECT_EQ(L"C:\\t\\a.tmp", m_history.m_vecRows[0].path);
    EXPECT_EQ(10, m_history.m_vecRows[0].size);
    EXPECT_EQ("Reg", m_history.m_vecRows[1].type);

    // One throttled report per cleaned trace, then the final one; the deselected trace's
    // counts stay in the totals.
    ASSERT_EQ(3u, m_callBack.m_vecReports.size());
    const TraceStatMap left = {{L"filecount", 1}, {L"filesize", 20}, {L"regcount", 0}};
    EXPECT_EQ(L"item", m_callBack.m_vecReports.back().first);
    EXPECT_EQ(left, m_callBack.m_vecReports.back().second);
    EXPECT_EQ(left, m_atom.m_mapStat);
}

TEST_F(AtomBaseTest, CleanWithNothingFoundStillReportsTheTotalsOnce) {
    const TraceStatMap totals = {{L"filecount", 7}};
    EXPECT_TRUE(m_atom.Clean(totals));
    ASSERT_EQ(1u, m_callBack.m_vecReports.size());
    EXPECT_EQ(L"item", m_callBack.m_vecReports[0].first);
    EXPECT_EQ(totals, m_callBack.m_vecReports[0].second);
    EXPECT_TRUE(m_history.m_vecRows.empty());
}

TEST_F(AtomBaseTest, CleanReportsOnlyWhenTheManagerAllowsButAlwaysAtTheEnd) {
    Add(MakeTrace(TRACE_FILE, {}, {{L"filecount", 1}}));
    Add(MakeTrace(TRACE_FILE, {}, {{L"filecount", 1}}));
    m_callBack.m_bCanNotify = FALSE;
    m_atom.Clean({{L"filecount", 2}});
    ASSERT_EQ(1u, m_callBack.m_vecReports.size());
    EXPECT_EQ((TraceStatMap{{L"filecount", 0}}), m_callBack.m_vecReports[0].second);
}

TEST_F(AtomBaseTest, StoppedCleanRemovesNothingButReports) {
    CTraceData* trace = Add(MakeTrace(TRACE_FILE, {}, {{L"filecount", 1}}));
    m_callBack.m_bStopped = TRUE;
    EXPECT_TRUE(m_atom.Clean({{L"filecount", 1}}));
    EXPECT_TRUE(m_atom.m_vecCleaned.empty());
    EXPECT_TRUE(m_callBack.m_vecToClean.empty());
    EXPECT_FALSE(trace->m_bCleaned);
    EXPECT_EQ(1u, m_callBack.m_vecReports.size());
}

TEST_F(AtomBaseTest, CleanWithoutCallBackStillCleansAndRecords) {
    m_atom.m_pCallBack = nullptr;
    CTraceData* trace = Add(MakeTrace(TRACE_FILE, {{L"filepath", L"C:\\x"}}));
    EXPECT_TRUE(m_atom.Clean({}));
    EXPECT_TRUE(trace->m_bCleaned);
    EXPECT_EQ(1u, m_history.m_vecRows.size());
}

TEST_F(AtomBaseTest, CheckContinueAsksStopThenWaitsWhilePaused) {
    EXPECT_TRUE(m_atom.CheckContinue());
    EXPECT_EQ(1, m_callBack.m_nWaits);
    m_callBack.m_bStopped = TRUE;
    EXPECT_FALSE(m_atom.CheckContinue());
    EXPECT_EQ(1, m_callBack.m_nWaits);
    m_atom.m_pCallBack = nullptr;
    EXPECT_TRUE(m_atom.CheckContinue());
}

// A stop that arrives while the atom waits at the pause gate must hold for the very next
// trace: nothing more is removed once the user has stopped.
TEST_F(AtomBaseTest, StopDuringThePauseRemovesNothingMore) {
    CTraceData* trace = Add(MakeTrace(TRACE_FILE, {}, {{L"filecount", 1}}));
    m_callBack.m_bStopWhilePaused = TRUE;
    EXPECT_FALSE(m_atom.CheckContinue());
    m_callBack.m_bStopped = FALSE;
    EXPECT_TRUE(m_atom.Clean({{L"filecount", 1}}));
    EXPECT_FALSE(trace->m_bCleaned);
    EXPECT_TRUE(m_atom.m_vecCleaned.empty());
    EXPECT_TRUE(m_history.m_vecRows.empty());
}

TEST_F(AtomBaseTest, AddTraceKeepsTheTraceAndPassesTheManagersAnswer) {
    CTraceDataPtr trace(MakeTrace(TRACE_FILE, {}));
    m_callBack.m_bAddResult = FALSE;
    EXPECT_FALSE(m_atom.AddTrace(trace.get()));
    ASSERT_EQ(1u, m_callBack.m_vecAdded.size());
    EXPECT_EQ(L"item", m_callBack.m_vecAdded[0].first);
    EXPECT_EQ(trace.get(), m_callBack.m_vecAdded[0].second.get());
    ASSERT_EQ(1u, m_atom.m_vecTrace.size());
    EXPECT_EQ(3, trace->m_nRef);  // ours, the atom's, the manager's

    m_atom.ClearTraces();
    EXPECT_TRUE(m_atom.m_vecTrace.empty());
    EXPECT_EQ(2, trace->m_nRef);

    m_atom.m_pCallBack = nullptr;
    EXPECT_TRUE(m_atom.AddTrace(trace.get()));
    EXPECT_FALSE(m_atom.AddTrace(nullptr));
}

TEST(AtomBase, DestructionReleasesTheTraces) {
    CTraceDataPtr trace(MakeTrace(TRACE_FILE, {}));
    {
        TestAtom atom;
        atom.AddTrace(trace.get());
        EXPECT_EQ(2, trace->m_nRef);
    }
    EXPECT_EQ(1, trace->m_nRef);
}

TEST(AtomBase, ReportStatUnforcedAsksTheManagerForcedDoesNot) {
    TestAtom atom;
    RecordingCallBack callBack;
    atom.ReportStat(TRUE);  // no callback: nothing happens
    atom.m_pCallBack = &callBack;
    callBack.m_bCanNotify = FALSE;
    atom.ReportStat(FALSE);
    EXPECT_TRUE(callBack.m_vecReports.empty());
    atom.ReportStat(TRUE);
    EXPECT_EQ(1u, callBack.m_vecReports.size());
}

TEST(AtomBase, ParseFilterListSplitsAndSortsNames) {
    struct Case {
        const wchar_t* list;
        BOOL result;
        std::set<std::wstring> names;
    };
    const Case cases[] = {
        {L"a||b|a", TRUE, {L"a", L"b"}},
        {L"zeta|alpha", TRUE, {L"alpha", L"zeta"}},
        {L"|only|", TRUE, {L"only"}},
        {L"||", TRUE, {}},
        {L"", FALSE, {}},
        {nullptr, FALSE, {}},
    };
    for (const Case& c : cases) {
        TestAtom atom;
        EXPECT_EQ(c.result, atom.ParseFilterList(c.list)) << (c.list ? c.list : L"(null)");
        EXPECT_EQ(c.names, atom.m_setFilter) << (c.list ? c.list : L"(null)");
    }
}

TEST(AtomBase, ParseReadsOsAndFilter) {
    tinyxml2::XMLDocument document;
    TestAtom atom;
    EXPECT_TRUE(atom.Parse(L"name",
                           ParseAtom(document, "<atom type=\"x\" os=\"vista\" filter=\"f2||f1\"/>")));
    EXPECT_EQ(L"name", atom.m_strName);
    EXPECT_EQ(L"vista", atom.m_strOs);
    EXPECT_EQ((std::set<std::wstring>{L"f1", L"f2"}), atom.m_setFilter);

    TestAtom plain;
    EXPECT_TRUE(plain.Parse(L"n", ParseAtom(document, "<atom type=\"x\" os=\"\" filter=\"\"/>")));
    EXPECT_EQ(L"all", plain.m_strOs);
    EXPECT_TRUE(plain.m_setFilter.empty());
}

TEST(AtomBase, SetProgressKeepsAtMost260Units) {
    TestAtom atom;
    atom.SetProgress(std::wstring(300, L'x').c_str());
    EXPECT_EQ(std::wstring(260, L'x'), atom.m_szProgress);
    EXPECT_NE(0u, atom.m_dwProgressTick);
    atom.SetProgress(L"C:\\short");
    EXPECT_STREQ(L"C:\\short", atom.m_szProgress);
}

// The progress text changes at most every 50 ms: a gate that is always due, or never, fails a
// row.
TEST(AtomBase, ProgressIsDueAfter50Ms) {
    const struct {
        const char* label;
        bool set;      // SetProgress called, msAgo before the question
        DWORD msAgo;
        BOOL due;
    } cases[] = {
        {"never set", false, 0, TRUE},
        {"just set", true, 0, FALSE},
        {"set a second ago", true, 1000, TRUE},
    };
    for (const auto& c : cases) {
        TestAtom atom;
        if (c.set) {
            atom.SetProgress(L"C:\\walk");
            atom.m_dwProgressTick -= c.msAgo;
        }
        EXPECT_EQ(c.due, atom.IsProgressDue()) << c.label;
    }
}

namespace {

LONG g_vistaAsked = 0;
BOOL g_vistaAnswer = FALSE;
BOOL WINAPI CountingIsVista() {
    ++g_vistaAsked;
    return g_vistaAnswer;
}

}  // namespace

TEST(AtomBase, OsSelectorMatchesExactNamesAndAllAsksNobody) {
    WyCommonLib::ScopedExportOverride vista("WyIsVistaSystem",
                                            reinterpret_cast<FARPROC>(&CountingIsVista));
    struct Case {
        const wchar_t* os;
        BOOL vistaOrLater;
        BOOL match;
        LONG asked;
    };
    const Case cases[] = {
        {L"all", FALSE, TRUE, 0}, {L"all", TRUE, TRUE, 0},
        {L"xp", FALSE, TRUE, 1},  {L"xp", TRUE, FALSE, 1},
        {L"vista", TRUE, TRUE, 1}, {L"vista", FALSE, FALSE, 1},
        {L"Vista", TRUE, FALSE, 1}, {L"Vista", FALSE, FALSE, 1},
        {L"XP", FALSE, FALSE, 1}, {L"All", TRUE, FALSE, 1},
        {L"win7", TRUE, FALSE, 1},
    };
    for (const Case& c : cases) {
        TestAtom atom;
        atom.m_strOs = c.os;
        g_vistaAnswer = c.vistaOrLater;
        g_vistaAsked = 0;
        EXPECT_EQ(c.match, atom.IsOsMatch()) << c.os << L" " << c.vistaOrLater;
        EXPECT_EQ(c.asked, g_vistaAsked) << c.os;
    }
}

TEST(AtomBase, OsSelectorWithoutTheLibraryCountsAsBeforeVista) {
    WyCommonLib::ScopedExportOverride missing("WyIsVistaSystem", nullptr);
    TestAtom xp;
    xp.m_strOs = L"xp";
    EXPECT_TRUE(xp.IsOsMatch());
    TestAtom vista;
    vista.m_strOs = L"vista";
    EXPECT_FALSE(vista.IsOsMatch());
}

TEST(ReferenceCount, TwoThreadsOnOneAtomKeepItsCountExact) {
    CTraceAtomPtr held(new TestAtom);
    volatile LONG ready = 0;
    auto hammer = [&] {
        ::InterlockedIncrement(&ready);
        while (ready < 2) {
        }
        // Copies kept for a while, so that each taking and dropping is a real change.
        for (int round = 0; round < 20000; ++round) std::vector<CTraceAtomPtr> copies(64, held);
    };
    std::thread first(hammer), second(hammer);
    first.join();
    second.join();
    EXPECT_EQ(held->m_nRef, 1);
}
