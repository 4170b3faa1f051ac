// FolderSwapTest.cpp: a clean acts only where its scan looked. Between the scan and the clean the
// rule's folder, its parent or a folder below it is replaced by a link to a victim's folder that
// holds files of the same names: the victim's files stay, and so do the scanned ones, which are
// left with their reason and never counted or recorded as removed. The same while a process
// swaps the folder back and forth every 2 ms during the clean.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "FileAtomFixture.h"
#include "support/FolderSwap.h"

namespace {

using namespace WyTest;

const char* const kNames[] = {"a.txt", "b.txt", "sub\\c.txt"};

class FolderSwapTest : public FileAtomTest {
protected:
    void SetUp() override {
        FileAtomTest::SetUp();
        m_scanned = m_dir / L"app\\scanme";
        m_victims = m_victimDir / L"app\\scanme";
        for (const char* name : kNames) {
            ASSERT_TRUE(WriteFileBytes(m_scanned + L"\\" + FromUtf8(name), "scanned"));
            ASSERT_TRUE(WriteFileBytes(m_victims + L"\\" + FromUtf8(name), "victim's own"));
        }
    }
    // Every victim file still holds its own bytes.
    void ExpectVictimsIntact() {
        for (const char* name : kNames) {
            std::string bytes;
            EXPECT_TRUE(ReadFileBytes(m_victims + L"\\" + FromUtf8(name), &bytes) &&
                        bytes == "victim's own")
                << name;
        }
    }

    TempDir m_victimDir{L"victims"};
    std::wstring m_scanned, m_victims;
    RecordingHistory m_history;
};

TEST_F(FolderSwapTest, AFolderSwappedAtThePromptLeavesBothTheVictimsAndTheScannedFiles) {
    const struct {
        const char* what;
        std::wstring folder, target;  // the folder replaced, and where its link leads
    } cases[] = {
        {"the rule's folder", m_scanned, m_victims},
        {"its parent", m_dir / L"app", m_victimDir / L"app"},
        {"a folder below it", m_scanned + L"\\sub", m_victims + L"\\sub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateSkipList skipList;
        ASSERT_TRUE(skipList.usable());
        TestFileAtom atom;
        ASSERT_EQ(ScanRelative(atom, Attr("path", m_scanned)).size(), 3u);
        const TraceStatMap totals = Totals(atom);
        const LONG recorded = m_history.records;
        {
            FolderSwap swap(c.folder, c.target);
            ASSERT_TRUE(swap.Swap());
            ASSERT_TRUE(atom.Clean(totals));
        }
        ExpectVictimsIntact();
        size_t left = 0;
        for (const CTraceDataPtr& trace : atom.m_vecTrace) {
            const std::wstring path = trace->m_mapString[L"filepath"];
            const bool below = path.find(L"\\sub\\") != std::wstring::npos;
            const bool reached = c.folder != m_scanned + L"\\sub" || below;
            if (!reached) {
                EXPECT_TRUE(trace->m_bCleaned) << ToUtf8(path);
                EXPECT_FALSE(FileExists(path)) << ToUtf8(path);
                continue;
            }
            ++left;
            EXPECT_FALSE(trace->m_bCleaned) << ToUtf8(path);
            EXPECT_EQ(trace->m_mapString[L"leftreason"], L"changed since the scan") << ToUtf8(path);
            EXPECT_TRUE(FileExists(path)) << ToUtf8(path);
            EXPECT_EQ(ReadSkipList().find(ToUtf8(path)), std::string::npos) << "not skipped";
        }
        EXPECT_EQ(m_callBack.LastTotals().at(L"filecount"), left) << "left files still count";
        EXPECT_EQ(m_history.records - recorded, static_cast<LONG>(3 - left));
        for (const char* name : kNames)
            ASSERT_TRUE(WriteFileBytes(m_scanned + L"\\" + FromUtf8(name), "scanned"));
    }
}

// Rounds of a scan at rest and a clean while a process swaps the folder for a link and back
// every 2 ms (two renames, as mv and ln make them): no victim is ever touched, and a file the
// clean says it left is still there. Under Wine a file deleted through its handle may still stay:
// the server unlinks by the name it opened once that name still leads to the same file, so a
// swap between the clean's open and its close keeps the file. The host looks for each file after
// a clean.
TEST_F(FolderSwapTest, ACleanRacingASwapperNeverReachesTheVictims) {
    const int kRounds = 6, kFiles = 20;
    const std::wstring scanned = m_dir / L"race", victims = m_victimDir / L"race";
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < kFiles; ++i) {
            const std::wstring name = L"\\f" + std::to_wstring(i) + L".txt";
            ASSERT_TRUE(WriteFileBytes(scanned + name, "scanned"));
            ASSERT_TRUE(WriteFileBytes(victims + name, "victim's own"));
        }
        PrivateSkipList skipList;  // a file the swap showed as a link is listed: not next round
        ASSERT_TRUE(skipList.usable());
        TestFileAtom atom;
        ASSERT_EQ(ScanRelative(atom, Attr("path", scanned)).size(),
                  static_cast<size_t>(kFiles));
        FolderSwap swap(scanned, victims);
        ASSERT_TRUE(swap.StartSwapping(50));
        ASSERT_TRUE(atom.Clean(Totals(atom)));
        ASSERT_TRUE(swap.WaitSwapping());

        for (int i = 0; i < kFiles; ++i) {
            std::string bytes;
            const std::wstring name = L"\\f" + std::to_wstring(i) + L".txt";
            EXPECT_TRUE(ReadFileBytes(victims + name, &bytes) && bytes == "victim's own")
                << ToUtf8(name);
        }
        for (const CTraceDataPtr& trace : atom.m_vecTrace) {
            const std::wstring path = trace->m_mapString[L"filepath"];
            if (!trace->m_bCleaned) {
                EXPECT_TRUE(FileExists(path)) << ToUtf8(path);
            }
        }
    }
}

}  // namespace
