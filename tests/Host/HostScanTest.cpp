// HostScanTest.cpp: "wytrace scan" and "wytrace clean" end to end on files of a fresh folder:
// the table, the JSON document (names outside ASCII included), and the confirmation.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"

using namespace WyHostTest;

TEST(HostScan, JsonDocumentHoldsItemsTotalsAndTraces) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    WyTest::ProcessResult run = fixture.Run(L"scan --json");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const std::string json = JsonLine(run.output);
    ASSERT_FALSE(json.empty()) << run.output;
    for (const char* part : {"\"name\":\"files\"", "\"title\":\"Scratch \\\"files\\\"\"",
                             "\"group\":\"g\"", "\"filecount\":3", "\"filesize\":6000",
                             "\"stopped\":false", "\"typename\":\"file\"", "\"tracecount\":3"})
        EXPECT_TRUE(Contains(json, part)) << part << "\n" << json;
    for (size_t i = 0; i < fixture.names.size(); ++i)
        EXPECT_TRUE(Contains(json, "\"filepath\":\"" + JsonPath(fixture.Path(i)) + "\""))
            << WyTest::ToUtf8(fixture.names[i]) << "\n" << json;
}

TEST(HostScan, TableAndUnknownItems) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    WyTest::ProcessResult run = fixture.Run(L"scan files");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "Scratch \"files\"      3  5.9 KB         0      0\n"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "Total                3  5.9 KB         0      0\n"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "scanning files")) << run.output;  // progress, plain lines

    // An item named twice is scanned and shown once.
    run = fixture.Run(L"scan files files");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const std::string row = "Scratch \"files\"      3  5.9 KB";
    const size_t first = run.output.find(row);
    EXPECT_NE(first, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(row, first + 1), std::string::npos) << run.output;

    run = fixture.Run(L"scan files nosuch");
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_TRUE(Contains(run.output, "no item or group named nosuch")) << run.output;
}

TEST(HostClean, AsksBeforeRemoving) {
    struct Case {
        const char* input;
        DWORD exitCode;
        bool removed;
    };
    // Declining is no failure: the user said no, and nothing was removed.
    const Case cases[] = {{"n\n", 0, false}, {"", 0, false}, {"y\r\n", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ScanFixture fixture;
        ASSERT_TRUE(fixture.ok);
        WyTest::ProcessResult run = fixture.Run(L"clean", c.input);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE(Contains(run.output, "Remove the 3 selected traces? [y/N]")) << run.output;
        EXPECT_EQ(Contains(run.output, "nothing removed"), !c.removed) << run.output;
        for (size_t i = 0; i < fixture.names.size(); ++i)
            EXPECT_EQ(WyTest::FileExists(fixture.Path(i)), !c.removed);
    }
}

// Ten traces an item by default, then how many more; --details all; --quiet none.
TEST(HostScan, ListingDetail) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(fixture.AddFile(L"more" + std::to_wstring(i) + L".tmp", 5));
    struct Case {
        const wchar_t* args;
        size_t lines;      // trace lines listed
        const char* more;  // the closing line, or nullptr
    };
    const Case cases[] = {{L"scan", 10, "\xE2\x80\xA6 and 2 more"},
                          {L"scan --details", 12, nullptr},
                          {L"scan --quiet", 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(WyTest::ToUtf8(c.args));
        WyTest::ProcessResult run = fixture.Run(c.args);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        size_t lines = 0;
        for (size_t at = run.output.find("\n  files:"); at != std::string::npos;
             at = run.output.find("\n  files:", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.lines) << run.output;
        EXPECT_EQ(Contains(run.output, "and 2 more"), c.more != nullptr) << run.output;
        if (c.more) {
            EXPECT_TRUE(Contains(run.output, c.more)) << run.output;
        }
        EXPECT_TRUE(Contains(run.output, "Found 12 traces, 5.9 KB.")) << run.output;
        if (c.lines == 12) {
            EXPECT_TRUE(Contains(run.output, "  1000 B  " + WyTest::ToUtf8(fixture.Path(0))))
                << run.output;
        }
    }
}
