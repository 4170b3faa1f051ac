// ItemChecksTest.cpp: an item's <detect> places (any one is enough; judged at each scan, and
// through ITraceItemPresence) and its <exclude> rules (files, folders, registry keys with name
// patterns), through the manager on real files and keys: what is absent or excluded is neither
// offered nor removed.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "EngineTestKit.h"
#include "support/TestSupport.h"

using namespace EngineTest;
using WyTest::Attr;
using WyTest::FileExists;
using WyTest::ToUtf8;

namespace {

std::string Detect(const char* type, const std::wstring& path) {
    return std::string("<detect type=\"") + type + "\" " + Attr("path", path) + "/>";
}
std::string Exclude(const char* type, const std::wstring& path, const char* pattern = nullptr) {
    return std::string("<exclude type=\"") + type + "\" " + Attr("path", path) +
           (pattern ? std::string("pattern=\"") + pattern + "\"" : std::string()) + "/>";
}

class ItemChecks : public ::testing::Test {
protected:
    void TearDown() override { m_mgr.EndPass(); }

    bool Scan(std::initializer_list<const wchar_t*> names) {
        m_mgr->ClearScanItems();
        for (const wchar_t* name : names) m_mgr->AddScanItem(name);
        return RunScan(m_mgr, m_host);
    }
    TraceStatMap Totals(const wchar_t* name) {
        TraceStatMap totals;
        m_mgr->GetItemResult(name, &totals, TRUE);
        return totals;
    }
    BOOL Present(const wchar_t* name, BOOL* present) {
        ITraceItemPresence* presence = nullptr;
        if (m_mgr->AsHostInterface()->QueryInterface(
                IID_ITraceItemPresence, reinterpret_cast<void**>(&presence)) != S_OK)
            return FALSE;
        const BOOL answered = presence->IsItemPresent(name, present);
        presence->Release();
        return answered;
    }

    LastCleanLock m_lastClean;
    RecordingHost m_host;
    RecordingReports m_reports;
    RecordingHistory m_history;
    WyTest::TempDir m_dir{L"checks"};
    WyTest::ScratchKey m_key{L"detect"};
    Manager m_mgr;  // last: destroyed first
};

TEST_F(ItemChecks, DetectionOffersOnlyItemsWhoseProgramIsThereAtScanTime) {
    const std::wstring program = m_dir / L"Program";
    ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / L"Maker\\App 2\\app.exe", "exe"));
    const std::wstring missingKey = m_key.fullPath() + L"\\Missing";
    // Each item's own traces: a file two items find is one trace, of the first.
    auto atom = [&](const wchar_t* item) {
        MakeFiles(m_dir / (std::wstring(L"traces\\") + item), 2, 10);
        return FileAtom(m_dir / (std::wstring(L"traces\\") + item));
    };
    const std::wstring traces = m_dir / L"traces\\absent";
    const std::string rules = Rules(
        Item("byfile", Detect("file", program) + atom(L"byfile")) +
        Item("byreg", Detect("file", m_dir / L"nothing") + Detect("reg", m_key.fullPath()) +
                          atom(L"byreg")) +
        Item("bywildcard", Detect("file", m_dir / L"Maker\\App*\\app.exe") + atom(L"bywildcard")) +
        Item("absent", Detect("file", m_dir / L"nothing") + Detect("reg", missingKey) +
                           Detect("file", m_dir / L"Maker\\*\\other.exe") + atom(L"absent")) +
        Item("nodetect", atom(L"nodetect")));
    ASSERT_TRUE(m_mgr->LoadRules(rules.c_str()));
    ASSERT_TRUE(Scan({L"byfile", L"byreg", L"bywildcard", L"absent", L"nodetect"}));

    struct Case {
        const wchar_t* item;
        bool present;
    } const before[] = {{L"byfile", false}, {L"byreg", true}, {L"bywildcard", true},
                        {L"absent", false}, {L"nodetect", true}};
    for (const Case& c : before) {
        TraceStatMap totals = Totals(c.item);
        EXPECT_EQ(totals[L"filecount"], c.present ? 2u : 0u) << ToUtf8(c.item);
        EXPECT_EQ(totals[L"absent"], c.present ? 0u : 1u) << ToUtf8(c.item);
        BOOL present = 2;
        EXPECT_TRUE(Present(c.item, &present)) << ToUtf8(c.item);
        EXPECT_EQ(present != FALSE, c.present) << ToUtf8(c.item);
    }
    BOOL present = 2;
    EXPECT_FALSE(Present(L"unknown", &present));
    EXPECT_EQ(present, 2);

    // The same document, later: the program is installed now and its item is offered, while
    // the absent item's clean leaves its files.
    ASSERT_TRUE(CreateDirectoryW(program.c_str(), nullptr));
    ASSERT_TRUE(Scan({L"byfile", L"absent"}));
    EXPECT_EQ(Totals(L"byfile")[L"filecount"], 2u);
    EXPECT_EQ(Totals(L"byfile").count(L"absent"), 0u);
    m_mgr->ClearScanItems();
    m_mgr->AddScanItem(L"absent");
    ASSERT_TRUE(RunClean(m_mgr, m_host));
    EXPECT_EQ(CountExisting({traces + L"\\f000.dat", traces + L"\\f001.dat"}), 2);
}

TEST_F(ItemChecks, ExclusionsKeepFilesFoldersAndValuesFromEveryAtom) {
    const std::wstring root = m_dir / L"app";
    for (const wchar_t* name : {L"cache.tmp", L"important.db", L"settings.cfg", L"Profiles\\a.tmp",
                                L"Profiles\\keep.cfg", L"Profiles\\deep\\b.cfg", L"Saved\\s.tmp",
                                L"Saved\\deep\\t.tmp", L"Saved.tmp",
                                L"Saved2\\u.tmp"})
        ASSERT_TRUE(MakeAgedFile(root + L"\\" + name, "x"));
    const std::wstring sub = m_key.subKey() + L"\\Preserve";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, sub.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr), ERROR_SUCCESS);
    for (const wchar_t* name : {L"keep1", L"drop1"})
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(L"v"), 4);
    RegCloseKey(key);
    for (const wchar_t* name : {L"top", L"keep2"})
        RegSetValueExW(m_key.key(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(L"v"), 4);

    // The short root name, and a wildcard folder atom, are judged like the others.
    const std::wstring shortKey = L"HKCU\\" + sub;
    const std::string atoms =
        "<atom type=\"file\" " + Attr("path", root) + "level=\"1\"/>" +
        "<atom type=\"file\" " + Attr("path", m_dir / L"ap?\\Profiles") + "/>" +
        "<atom type=\"file\" " + Attr("path", root + L"\\Saved") + "/>" +
        "<atom type=\"file\" " + Attr("path", root + L"\\Saved2") + "/>" +
        "<atom type=\"reg\" " + Attr("path", m_key.fullPath()) + "/>";
    const std::string item = Item(
        "app", atoms + Exclude("file", root, "important.db;*.CFG") +
                   Exclude("folder", root + L"\\Profiles", "*.cfg") +
                   Exclude("folder", root + L"\\Saved\\") + Exclude("reg", shortKey, "keep*") +
                   Exclude("reg", m_key.fullPath() + L"\\Nothing"));
    ASSERT_TRUE(m_mgr->LoadRules(Rules(item).c_str()));
    ASSERT_TRUE(Scan({L"app"}));
    EXPECT_EQ(Totals(L"app")[L"filecount"], 4u)
        << "cache.tmp, Saved.tmp, Profiles\\a.tmp, Saved2\\u.tmp";
    EXPECT_EQ(Totals(L"app")[L"regcount"], 3u) << "drop1, top, keep2";

    m_mgr->ClearScanItems();
    m_mgr->AddScanItem(L"app");
    ASSERT_TRUE(RunClean(m_mgr, m_host));
    for (const wchar_t* name : {L"important.db", L"settings.cfg", L"Profiles\\keep.cfg",
                                L"Profiles\\deep\\b.cfg", L"Saved\\s.tmp", L"Saved\\deep\\t.tmp"})
        EXPECT_TRUE(FileExists(root + L"\\" + name)) << ToUtf8(name);
    for (const wchar_t* name : {L"cache.tmp", L"Profiles\\a.tmp", L"Saved.tmp", L"Saved2\\u.tmp"})
        EXPECT_FALSE(FileExists(root + L"\\" + name)) << ToUtf8(name);
    HKEY preserve = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_QUERY_VALUE, &preserve),
              ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(preserve, L"keep1", nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_NE(RegQueryValueExW(preserve, L"drop1", nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(preserve);
}

// An exclusion the engine cannot read or expand could leave out anything: the item then offers
// nothing at all rather than what the rule meant to keep.
TEST_F(ItemChecks, AnExclusionThatCannotBeJudgedOffersNothing) {
    const std::wstring folder = m_dir / L"files";
    MakeFiles(folder, 2, 10);
    const std::string atom = FileAtom(folder);
    const std::string rules =
        Rules(Item("broken", atom + "<exclude type=\"files\" " + Attr("path", folder) + "/>") +
              Item("nopath", atom + "<exclude type=\"file\"/>") +
              Item("unexpanded",
                   atom + Exclude("folder", L"<?(reg)" + m_key.fullPath() + L"\\No,Value>")) +
              Item("fine", atom + Exclude("file", folder + L"\\none.dat")));
    ASSERT_TRUE(m_mgr->LoadRules(rules.c_str()));
    ASSERT_TRUE(Scan({L"broken", L"nopath", L"unexpanded", L"fine"}));
    for (const wchar_t* name : {L"broken", L"nopath", L"unexpanded"})
        EXPECT_EQ(Totals(name)[L"filecount"], 0u) << ToUtf8(name);
    EXPECT_EQ(Totals(L"fine")[L"filecount"], 2u);
}

}  // namespace
