// HostHeldBackTest.cpp: the recent-file guard. A file used around the previous run (less than
// six minutes ago) is held back, counted on its item's row and in --json, and the sentence that
// says until when is printed only when something was held back. A document the engine reads
// (an XML file) keeps its last-access time through the scan, and is not held back from the
// clean that follows: the guard's subject is what the user used.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"

using namespace WyHostTest;

namespace {

// Stores the previous run's start as the engine does (seconds since 1970).
bool SetPreviousRun(long long when) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Halvorn\\Sweepkit\\SystemOptimize", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const std::wstring text = std::to_wstring(when);
    const bool set = RegSetValueExW(key, L"TraceLastCleanStartTime", 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(text.c_str()),
                                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) ==
                     ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

FILETIME ToFileTime(long long unixSeconds) {
    ULARGE_INTEGER ticks;
    ticks.QuadPart = static_cast<unsigned long long>(unixSeconds) * 10000000ULL + 116444736000000000ULL;
    return {ticks.LowPart, ticks.HighPart};
}

bool SetAccessTime(const std::wstring& path, long long unixSeconds) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    const FILETIME time = ToFileTime(unixSeconds);
    const bool set = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, &time, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return set;
}

FILETIME AccessTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastAccessTime;
}

std::string Clock(long long seconds, bool withSeconds) {
    if (!withSeconds) seconds = (seconds + 59) / 60 * 60;
    __time64_t time = seconds;
    struct tm local = {};
    _localtime64_s(&local, &time);
    char out[16];
    if (withSeconds)
        snprintf(out, sizeof(out), "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    else
        snprintf(out, sizeof(out), "%02d:%02d", local.tm_hour, local.tm_min);
    return out;
}

}  // namespace

TEST(HostHeldBack, AFileUsedAroundThePreviousRunIsCountedAndSaid) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const long long previous = _time64(nullptr) - 10;
    ASSERT_TRUE(SetPreviousRun(previous));
    ASSERT_TRUE(SetAccessTime(fixture.Path(0), previous + 5));
    const std::string until = Clock(previous + 360, false);
    const std::string sentence = "Files used around the previous run (" + Clock(previous, true) +
                                 ") are held back until " + Clock(previous + 360, true) + ".";

    WyTest::ProcessResult run = fixture.Run(L"scan");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, sentence + "\n")) << sentence << "\n" << run.output;
    EXPECT_TRUE(Contains(run.output, "Scratch \"files\"      2  4.9 KB         0      0  1 held back until " +
                                         until + "\n"))
        << run.output;
    run = fixture.Run(L"scan --json");
    const std::string json = JsonLine(run.output);
    EXPECT_TRUE(Contains(json, "\"notice\":\"" + sentence + "\"")) << json;
    EXPECT_TRUE(Contains(json, "\"heldback\":1,\"passedover\":0,\"inuse\":0,\"notes\":[\"1 held back until " +
                                   until + "\"]"))
        << json;
    run = fixture.Run(L"clean --yes");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(WyTest::FileExists(fixture.Path(0)));
    EXPECT_TRUE(Contains(run.output, "1 held back until " + until)) << run.output;

    // Nothing held back, nothing said of the guard.
    ASSERT_TRUE(AgeAccessTime(fixture.Path(0)));
    run = fixture.Run(L"scan --json");
    EXPECT_TRUE(Contains(JsonLine(run.output), "\"notice\":\"\"")) << run.output;
    EXPECT_FALSE(Contains(run.output, "held back")) << run.output;
}

// Notepad++'s history as the default rules find it: the scan reads config.xml, and the clean
// just after removes both entries.
TEST(HostHeldBack, ADocumentTheEngineReadsKeepsItsAccessTimeAndIsCleaned) {
    WyTest::TempDir dir(L"heldxml");
    const std::wstring config = dir / L"config.xml";
    ASSERT_TRUE(WyTest::WriteFileBytes(
        config, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<NotepadPlus>\n<History>\n"
                "<File filename=\"C:\\a.txt\" />\n<File filename=\"C:\\b.txt\" />\n</History>\n"
                "</NotepadPlus>\n"));
    ASSERT_TRUE(AgeAccessTime(config));
    ASSERT_TRUE(WyTest::WriteFileBytes(
        dir / L"rules.xml",
        "<trace><filters><filter name=\"f\" column=\"filename\" relation=\"is\" value=\"x\" "
        "action=\"exclude\"/></filters><tree><node name=\"g\" type=\"group\"><title>G</title>"
        "<iconurl>i</iconurl><node name=\"npp\" type=\"item\" recommend=\"true\"><title>N</title>"
        "<iconurl>i</iconurl><atom type=\"xml\" path=\"" + WyTest::ToUtf8(dir.path()) +
        "\" filename=\"config.xml\" level=\"1\" nodepath=\"NotepadPlus/History/File\" "
        "attribute=\"filename\" encoding=\"UTF-8\"/></node></node></tree></trace>"));
    const std::wstring host = L"\"" + HostExe() + L"\" ";
    const std::wstring rules = L" --rules \"" + (dir / L"rules.xml") + L"\"";
    ASSERT_TRUE(SetPreviousRun(_time64(nullptr) - 10));  // the scan and the clean: one window

    const FILETIME before = AccessTime(config);
    WyTest::ProcessResult run = WyTest::RunProcess(host + L"scan" + rules);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "Found 2 traces")) << run.output;
    const FILETIME after = AccessTime(config);
    EXPECT_EQ(CompareFileTime(&before, &after), 0) << "the scan moved the document's access time";

    run = WyTest::RunProcess(host + L"clean --yes --json" + rules);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "\"total_removed\":{\"filecount\":0,\"filesize\":0,\"regcount\":0,"
                                     "\"othercount\":2,"))
        << run.output;
    std::string text;
    ASSERT_TRUE(WyTest::ReadFileBytes(config, &text));
    EXPECT_FALSE(Contains(text, "a.txt")) << text;
    EXPECT_FALSE(Contains(text, "b.txt")) << text;
    EXPECT_FALSE(Contains(run.output, "held back")) << run.output;
}
