// VisibleTracesTest.cpp: a clean removes only what the host could see and select. Once the
// store has dropped an item's traces (a later scan of other items, a scan stopped before the
// item, a forgotten store, rules loaded again) the item's atoms must not clean their old finds:
// a deselected item keeps its files.
#include <gtest/gtest.h>

#include <functional>

#include "EngineTestKit.h"
#include "support/TestSupport.h"

using namespace EngineTest;

namespace {

typedef std::vector<std::wstring> Events;

class VisibleTraces : public ::testing::Test {
protected:
    void TearDown() override {
        m_gate.Release();
        m_mgr.EndPass();
        m_host.hook = nullptr;
    }
    void SetWorkList(std::initializer_list<const wchar_t*> names) {
        m_mgr->ClearScanItems();
        for (const wchar_t* name : names) m_mgr->AddScanItem(name);
    }
    // Rules that know both items (again: a forgotten store knows none until rules are loaded),
    // fresh files in both folders, scanned: the store and the atoms hold three traces each.
    void ScanBoth() {
        const std::string other = "other" + std::to_string(++m_nRules);
        ASSERT_TRUE(m_mgr->LoadRules(Rules(Item(other)).c_str()));
        m_filesA = MakeFiles(m_dirA.path(), 3, 64);
        m_filesB = MakeFiles(m_dirB.path(), 3, 64);
        SetWorkList({L"a", L"b"});
        ASSERT_TRUE(RunScan(m_mgr, m_host));
        TraceStatMap found;
        m_mgr->GetItemResult(L"b", &found, FALSE);
        ASSERT_EQ(found[L"filecount"], 3u) << "the file atom found b's files";
    }
    // Stops the next scan of "a" and "b" at a's first atom: it never reaches b.
    void ScanStoppedBeforeB() {
        ASSERT_TRUE(StartPausedAt(m_mgr, m_host, m_gate, PassMode::kScan, L"scan-begin", L"a"));
        m_mgr->Stop(FALSE);
        m_host.hook = nullptr;
        EXPECT_EQ(m_host.Events(), (Events{L"scan-begin root", L"scan-begin a",
                                           L"scan-end a 1", L"scan-end root 1"}));
    }

    LastCleanLock m_lastClean;
    RecordingHost m_host;
    RecordingReports m_reports;
    RecordingHistory m_history;
    WyTest::TempDir m_dirA{L"visa"};
    WyTest::TempDir m_dirB{L"visb"};
    std::vector<std::wstring> m_filesA, m_filesB;
    int m_nRules = 0;
    Gate m_gate;
    Manager m_mgr;  // last: destroyed first, while what its worker uses still exists
};

TEST_F(VisibleTraces, DeselectedItemKeepsItsFilesAfterTheStoreDroppedItsTraces) {
    ASSERT_TRUE(m_mgr->LoadRules(
        Rules(Item("a", FileAtom(m_dirA.path())) + Item("b", FileAtom(m_dirB.path()))).c_str()));
    const struct {
        const char* form;
        std::function<void()> drop;  // makes the store forget b's traces
    } forms[] = {
        {"a later scan of a alone",
         [&] {
             SetWorkList({L"a"});
             ASSERT_TRUE(RunScan(m_mgr, m_host));
         }},
        {"a scan stopped before b", [&] { ScanStoppedBeforeB(); }},
        {"ClearItemStore", [&] { EXPECT_TRUE(m_mgr->ClearItemStore()); }},
        {"ClearItemStore, then a scan of b that the store cannot keep",
         [&] {
             EXPECT_TRUE(m_mgr->ClearItemStore());
             SetWorkList({L"b"});
             ASSERT_TRUE(RunScan(m_mgr, m_host));
         }},
        {"new rules", [&] { ASSERT_TRUE(m_mgr->LoadRules(Rules(Item("new")).c_str())); }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.form);
        ScanBoth();
        form.drop();
        m_mgr->SetItemChecked(L"b", FALSE);  // what the host can still deselect

        const LONG recorded = m_history.records;
        SetWorkList({L"b"});
        ASSERT_TRUE(RunClean(m_mgr, m_host));
        EXPECT_EQ(CountExisting(m_filesB), 3) << "b's files were deleted";
        EXPECT_EQ(m_history.records, recorded) << "no trace was handled";
    }
}

// What the host still sees stays cleanable: after a scan of a alone, a clean of both items
// removes a's files (found again) and leaves b's (dropped by that scan).
TEST_F(VisibleTraces, ItemsScannedAgainAreStillCleaned) {
    ASSERT_TRUE(m_mgr->LoadRules(
        Rules(Item("a", FileAtom(m_dirA.path())) + Item("b", FileAtom(m_dirB.path()))).c_str()));
    ScanBoth();
    SetWorkList({L"a"});
    ASSERT_TRUE(RunScan(m_mgr, m_host));

    SetWorkList({L"a", L"b"});
    ASSERT_TRUE(RunClean(m_mgr, m_host));
    EXPECT_EQ(CountExisting(m_filesA), 0);
    EXPECT_EQ(CountExisting(m_filesB), 3);
    EXPECT_EQ(m_history.records, 3);
}

}  // namespace
