// HostLastScanTest.cpp: --keep ITEM:INDEX names the trace that index showed in the user's last
// scan. A file that appears after that scan moves every index of the listing, and the one
// meant is kept all the same. An index, an item or rules that the last scan did not have, no
// last scan at all, and a keep that keeps nothing are usage errors that remove nothing. These
// tests run alone: every scan of the prefix records the last scan.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "LastScan.h"

using namespace WyHostTest;

TEST(HostLastScan, AnIndexKeepsWhatTheLastScanListedThere) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    WyTest::ProcessResult run = fixture.Run(L"scan --json");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    const std::wstring kept = PathOfIndex(JsonLine(run.output), "items", 1);
    ASSERT_FALSE(kept.empty()) << run.output;

    // "a.tmp" sorts first: the clean's own listing has another trace at index 1.
    ASSERT_TRUE(fixture.AddFile(L"a.tmp", 10));
    run = fixture.Run(L"clean --json --yes --keep files:1");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const std::string json = JsonLine(run.output);
    EXPECT_NE(PathOfIndex(json, "scanned", 1), kept) << "the listing did not move";
    for (size_t i = 0; i < fixture.names.size(); ++i)
        EXPECT_EQ(WyTest::FileExists(fixture.Path(i)), fixture.Path(i) == kept)
            << WyTest::ToUtf8(fixture.names[i]);
    EXPECT_TRUE(Contains(json, "\"total_removed\":{\"filecount\":3,")) << json;
}

TEST(HostLastScan, KeepsThatKeepNothingRemoveNothing) {
    ScanFixture fixture, other;
    ASSERT_TRUE(fixture.ok && other.ok);
    ASSERT_EQ(fixture.Run(L"scan").exitCode, 0u);
    const struct {
        const ScanFixture* rules;
        const wchar_t* keep;
        const char* says;
    } cases[] = {
        {&fixture, L"files:7", "--keep files:7: the last scan listed no trace files:7"},
        {&fixture, L"elsewhere:0", "--keep elsewhere:0: the last scan did not scan elsewhere"},
        {&fixture, L"files:1x", "--keep files:1x matched no trace of this clean"},
        {&fixture, L"fil*:1", "an index names one trace of one item"},
        {&other, L"files:0", "the last scan was made with other rules"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WyTest::ToUtf8(c.keep));
        WyTest::ProcessResult run = c.rules->Run(L"clean --yes --keep " + std::wstring(c.keep));
        EXPECT_EQ(run.exitCode, 2u) << run.output;
        EXPECT_TRUE(Contains(run.output, c.says)) << run.output;
        EXPECT_TRUE(fixture.AllThere() && other.AllThere()) << run.output;
    }

    // No last scan at all.
    const std::wstring aside = WyLastScan::Path() + L".aside";
    ASSERT_TRUE(MoveFileExW(WyLastScan::Path().c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING));
    WyTest::ProcessResult run = fixture.Run(L"clean --yes --keep files:0");
    MoveFileExW(aside.c_str(), WyLastScan::Path().c_str(), MOVEFILE_REPLACE_EXISTING);
    EXPECT_EQ(run.exitCode, 2u) << run.output;
    EXPECT_TRUE(Contains(run.output, "there is no last scan: run wytrace scan first")) << run.output;
    EXPECT_TRUE(fixture.AllThere());
}
