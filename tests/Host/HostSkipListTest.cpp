// HostSkipListTest.cpp: the skip list hides a file for seven days after a clean could not
// remove it, and no longer: the next scan drops the entries whose file is gone or that are
// older, and offers such a file again, while the younger entries stay and are said as passed
// over.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Common/WyCommonlib/WyCommon.h"
#include "HostFixture.h"

using namespace WyHostTest;

namespace {

const wchar_t kList[] = L"\\tracelist.drt";

// "path<TAB>date" as the engine writes it, for a time that many days before now.
std::wstring DatedLine(const std::wstring& path, int daysAgo) {
    SYSTEMTIME now;
    GetSystemTime(&now);
    FILETIME time;
    SystemTimeToFileTime(&now, &time);
    ULARGE_INTEGER ticks = {{time.dwLowDateTime, time.dwHighDateTime}};
    ticks.QuadPart -= static_cast<unsigned long long>(daysAgo) * 24 * 3600 * 10000000ULL;
    time = {ticks.LowPart, ticks.HighPart};
    SYSTEMTIME then;
    FileTimeToSystemTime(&time, &then);
    wchar_t date[32];
    swprintf(date, 32, L"%04d-%02d-%02dT%02d:%02d:%02dZ", then.wYear, then.wMonth, then.wDay,
             then.wHour, then.wMinute, then.wSecond);
    return path + L"\t" + date;
}

std::wstring ListText() {
    wchar_t work[261] = {};
    const DWORD length = WyCommonLib::GetBufFromFileFn()(work, 260, nullptr, 0, kList, TRUE);
    std::wstring text(length + 1, L'\0');
    wchar_t work2[261] = {};
    WyCommonLib::GetBufFromFileFn()(work2, 260, &text[0], length + 1, kList, TRUE);
    return text.c_str();
}

}  // namespace

TEST(HostSkipList, TheNextScanDropsEntriesOfGoneFilesAndOlderThanAWeek) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    auto add = WyCommonLib::AddSthToFileFn();
    auto remove = WyCommonLib::DelSthFromFileFn();
    ASSERT_TRUE(add && remove);
    const std::wstring gone = fixture.files + L"\\gone.tmp";
    const std::wstring lines[] = {
        DatedLine(fixture.Path(0), 8),  // a week and a day: offered again
        DatedLine(fixture.Path(1), 6),  // six days: passed over still
        DatedLine(gone, 1),             // its file is gone
        fixture.Path(2),                // no date, in a list written just now
    };
    for (const std::wstring& line : lines) {
        wchar_t work[261] = {};
        ASSERT_TRUE(add(work, 260, line.c_str(), kList, TRUE));
    }

    WyTest::ProcessResult run = fixture.Run(L"scan --json");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const std::string json = JsonLine(run.output);
    EXPECT_TRUE(Contains(json, "\"filepath\":\"" + JsonPath(fixture.Path(0)) + "\"")) << json;
    EXPECT_FALSE(Contains(json, "\"filepath\":\"" + JsonPath(fixture.Path(1)) + "\"")) << json;
    EXPECT_FALSE(Contains(json, "\"filepath\":\"" + JsonPath(fixture.Path(2)) + "\"")) << json;
    EXPECT_TRUE(Contains(json, "\"passedover\":2,\"inuse\":0,\"notes\":[\"2 passed over because an "
                               "earlier clean could not remove them (wytrace skipped)\"]"))
        << json;
    const std::wstring text = ListText();
    EXPECT_EQ(text.find(lines[0]), std::wstring::npos) << WyTest::ToUtf8(text);
    EXPECT_EQ(text.find(lines[2]), std::wstring::npos) << WyTest::ToUtf8(text);
    EXPECT_NE(text.find(lines[1] + L"\r\n"), std::wstring::npos) << WyTest::ToUtf8(text);
    EXPECT_NE(text.find(lines[3] + L"\r\n"), std::wstring::npos) << WyTest::ToUtf8(text);

    const std::wstring left = lines[1] + L"\r\n" + lines[3];
    wchar_t work[261] = {};
    EXPECT_TRUE(remove(work, 260, left.c_str(), kList, TRUE));
}
