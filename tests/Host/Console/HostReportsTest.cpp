// HostReportsTest.cpp: "--show-reports": with the default settings (no report switched on) a
// scan lists each usage report it was offered, decoded, as not sent, and sends nothing.
#include <gtest/gtest.h>

#include "Host/HostFixture.h"

namespace {

using WyHostTest::Contains;

TEST(HostReports, DefaultSettingsShowEveryRowAsNotSent) {
    WyHostTest::ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    WyTest::ProcessResult scan = fixture.Run(L"scan --show-reports --quiet");
    ASSERT_EQ(scan.exitCode, 0u) << scan.output;
    const std::string& out = scan.output;
    EXPECT_TRUE(Contains(out, "Usage reports offered: 3 (this run sent none)")) << out;
    // The item's row, then its group's, then the scan's timing; nothing switched on.
    size_t item = out.find("report 6548: not sent (switch off)");
    size_t group = out.find("report 6548: not sent (switch off)", item + 1);
    size_t timing = out.find("report 5327: not sent (switch off)");
    ASSERT_NE(item, std::string::npos) << out;
    ASSERT_NE(group, std::string::npos) << out;
    ASSERT_NE(timing, std::string::npos) << out;
    EXPECT_TRUE(Contains(out, "row: source 0, scan, item \"files\" (\"Scratch \"files\"\"), "
                              "recommend 1, total 3, files 3, registry values 0, other traces 0, "
                              "bytes 6000"))
        << out;
    EXPECT_TRUE(Contains(out, "row: source 0, scan, group \"g\" (\"Group\")")) << out;
    EXPECT_TRUE(Contains(out, "header: magic 55388, version 1, number 6548")) << out;
    EXPECT_TRUE(Contains(out, "timing: scan,")) << out;

    WyTest::ProcessResult plain = fixture.Run(L"scan --quiet");
    EXPECT_FALSE(Contains(plain.output, "Usage reports")) << "only when asked";
}

}  // namespace
