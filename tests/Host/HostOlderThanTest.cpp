// HostOlderThanTest.cpp: --older-than AGE leaves every file changed more recently than AGE; a
// plan keeps the age it was scanned with, and its clean applies it again.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"

using namespace WyHostTest;

namespace {

// A file written now, whose access time is old enough for the recent-file guard.
bool AddFreshFile(const ScanFixture& fixture, const std::wstring& name) {
    const std::wstring path = fixture.files + L"\\" + name;
    if (!WyTest::WriteFileBytes(path, "fresh")) return false;
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    SYSTEMTIME old = {2001, 1, 1, 1, 12, 0, 0, 0};
    FILETIME time;
    const bool done = file != INVALID_HANDLE_VALUE && SystemTimeToFileTime(&old, &time) &&
                      SetFileTime(file, nullptr, &time, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return done;
}

}  // namespace

TEST(HostOlderThan, LeavesFilesChangedMoreRecently) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok && AddFreshFile(fixture, L"fresh.tmp"));
    WyTest::ProcessResult run = fixture.Run(L"clean --yes --older-than=7d");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(WyTest::FileExists(fixture.files + L"\\fresh.tmp")) << run.output;
    for (size_t i = 0; i < fixture.names.size(); ++i) EXPECT_FALSE(WyTest::FileExists(fixture.Path(i)));
    EXPECT_TRUE(Contains(run.output, "1 changed within 7d, kept (--older-than 7d)")) << run.output;
    EXPECT_TRUE(Contains(run.output, "3 files removed, 1 kept.")) << run.output;
    for (const wchar_t* age : {L"7", L"0d", L"7w", L"d", L"-1h"}) {
        run = fixture.Run(L"scan --older-than " + std::wstring(age));
        EXPECT_EQ(run.exitCode, 2u) << run.output;
        EXPECT_TRUE(Contains(run.output, "--older-than wants days or hours")) << run.output;
    }
}

TEST(HostOlderThan, APlanKeepsItsAge) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok && AddFreshFile(fixture, L"fresh.tmp"));
    const std::wstring plan = fixture.dir / L"plan.json";
    WyTest::ProcessResult run = fixture.Run(L"scan --older-than 12h --save \"" + plan + L"\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    std::string text;
    ASSERT_TRUE(WyTest::ReadFileBytes(plan, &text));
    EXPECT_TRUE(Contains(text, "\"older_than\":\"12h\"")) << text;
    EXPECT_FALSE(Contains(text, "fresh.tmp")) << text;

    run = fixture.Run(L"clean --yes --plan \"" + plan + L"\" --older-than 1d");
    EXPECT_EQ(run.exitCode, 2u) << run.output;
    // The plan's clean judges the age again: a planned file written since is left too.
    ASSERT_TRUE(AddFreshFile(fixture, fixture.names[0]));
    run = fixture.Run(L"clean --yes --json --plan \"" + plan + L"\"");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(WyTest::FileExists(fixture.files + L"\\fresh.tmp"));
    EXPECT_TRUE(WyTest::FileExists(fixture.Path(0)));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(1)));
    EXPECT_TRUE(Contains(run.output, "\"reason\":\"changed within 12h\"")) << run.output;
}
