// TraceTwinsTest.cpp: one file is one trace, however often the work list or the rules name it:
// counted, removed and recorded in the clean history once.
#include <gtest/gtest.h>

#include "EngineTestKit.h"
#include "support/TestSupport.h"

using namespace EngineTest;

namespace {

class TraceTwins : public ::testing::Test {
protected:
    // Scans and cleans the work list; the item's scan totals are checked against files.
    void ScanAndClean(std::initializer_list<const wchar_t*> work) {
        for (const wchar_t* name : work) m_mgr->AddScanItem(name);
        ASSERT_TRUE(RunScan(m_mgr, m_host));
        ASSERT_TRUE(RunClean(m_mgr, m_host));
    }
    unsigned long long Found(const wchar_t* item, const wchar_t* count) {
        TraceStatMap found;
        m_mgr->GetItemResult(item, &found, TRUE);
        return found[count];
    }

    LastCleanLock m_lastClean;
    RecordingHost m_host;
    RecordingReports m_reports;
    RecordingHistory m_history;
    WyTest::TempDir m_dir{L"twins"};
    Manager m_mgr;
};

TEST_F(TraceTwins, AnItemNamedTwiceInTheWorkListRunsOnce) {
    const std::vector<std::wstring> files = MakeFiles(m_dir.path(), 3, 1000);
    ASSERT_TRUE(m_mgr->LoadRules(Rules(Item("a", FileAtom(m_dir.path()))).c_str()));
    ScanAndClean({L"a", L"a"});
    EXPECT_EQ(Found(L"a", L"filecount"), 3u);
    EXPECT_EQ(Found(L"a", L"filesize"), 3000u);
    EXPECT_EQ(CountExisting(files), 0);
    EXPECT_EQ(m_history.records, 3);
}

// Three 1000-byte files, offered by an item over their folder, an item over its subfolder and
// an item that names one of them (by another case): three traces, of the item that found each
// first, removed and recorded once.
TEST_F(TraceTwins, AFileTwoItemsOfferIsOneTrace) {
    ASSERT_TRUE(CreateDirectoryW((m_dir / L"sub").c_str(), nullptr));
    std::vector<std::wstring> files = MakeFiles(m_dir.path(), 1, 1000);
    for (const std::wstring& file : MakeFiles(m_dir / L"sub", 2, 1000)) files.push_back(file);
    ASSERT_TRUE(m_mgr->LoadRules(
        Rules(Item("all", FileAtom(m_dir.path())) + Item("sub", FileAtom(m_dir / L"sub")) +
              Item("named", "<atom type=\"file\" " + WyTest::Attr("path", m_dir / L"SUB") +
                                "filename=\"F000.DAT\"/>"))
            .c_str()));
    ScanAndClean({L"all", L"sub", L"named"});
    EXPECT_EQ(Found(L"all", L"filecount"), 3u);
    EXPECT_EQ(Found(L"all", L"filesize"), 3000u);
    EXPECT_EQ(Found(L"sub", L"filecount"), 0u);
    EXPECT_EQ(Found(L"named", L"filecount"), 0u);
    EXPECT_EQ(CountExisting(files), 0);
    EXPECT_EQ(m_history.records, 3);
}

}  // namespace
