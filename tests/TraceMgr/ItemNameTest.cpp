// ItemNameTest.cpp: items named in any language: the tree and the atoms know an item by one
// name, so a scan and a clean of a name outside ASCII reach its atoms, as "cafe" does.
#include <gtest/gtest.h>

#include "EngineTestKit.h"
#include "support/TestSupport.h"

using namespace EngineTest;

namespace {

struct NamedItem {
    const char* utf8;
    const wchar_t* wide;
};
const NamedItem kNames[] = {
    {"cafe", L"cafe"},
    {"caf\xC3\xA9", L"caf\u00E9"},  // Latin
    {"\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB7\xD0\xB8\xD0\xBD\xD0\xB0",
     L"\u041A\u043E\u0440\u0437\u0438\u043D\u0430"},  // Cyrillic
    {"\xE7\xBC\x93\xE5\xAD\x98", L"\u7F13\u5B58"},  // CJK
};

TEST(ItemNames, EveryLanguageFindsAndCleansItsOwnFiles) {
    LastCleanLock lastClean;
    RecordingHost host;
    RecordingReports reports;
    RecordingHistory history;
    WyTest::TempDir root(L"names");
    std::string items;
    std::vector<std::vector<std::wstring>> files;
    for (size_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i) {
        const std::wstring folder = root / std::to_wstring(i);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        files.push_back(MakeFiles(folder, 1, 10 + i));
        items += Item(kNames[i].utf8, FileAtom(folder));
    }
    Manager mgr;
    ASSERT_TRUE(mgr->LoadRules(Rules(items).c_str()));
    for (const NamedItem& name : kNames) mgr->AddScanItem(name.wide);
    ASSERT_TRUE(RunScan(mgr, host));

    for (size_t i = 0; i < files.size(); ++i) {
        CTraceDataPtr trace;
        ASSERT_TRUE(mgr->GetTraceData(kNames[i].wide, 0, &trace)) << kNames[i].utf8;
        EXPECT_EQ(trace->m_mapString[L"filepath"], files[i][0]);
        TraceStatMap found;
        ASSERT_TRUE(mgr->GetItemResult(kNames[i].wide, &found, TRUE));
        EXPECT_EQ(found[L"filesize"], 10u + i);
    }

    ASSERT_TRUE(RunClean(mgr, host));
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(CountExisting(files[i]), 0) << kNames[i].utf8;
        TraceStatMap left;
        ASSERT_TRUE(mgr->GetItemCleanResult(kNames[i].wide, &left)) << kNames[i].utf8;
        EXPECT_EQ(left[L"filecount"], 0u) << kNames[i].utf8;
    }
    EXPECT_EQ(history.records, static_cast<LONG>(files.size()));
}

}  // namespace
