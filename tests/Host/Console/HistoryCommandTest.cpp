// HistoryCommandTest.cpp: "wytrace history" on fixture rows that the engine's default recorder
// writes into the machine's history file (other tests' cleans may add rows of their own at any
// time, so the fixture rows are found by their paths).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Common/CleanHistorySink.h"
#include "Common/WyTraceSqlite3Log.h"
#include "support/SqliteTestKit.h"
#include "support/TestSupport.h"

namespace {

std::string JsonText(const std::wstring& text) {
    std::string out;
    for (char c : WyTest::ToUtf8(text)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

WyTest::ProcessResult RunHistory(const std::wstring& args) {
    return WyTest::RunProcess(L"\"" + WyTest::ExeFolder() + L"\\wytrace.exe\" history " + args);
}

TEST(HistoryCommand, NewestRowsFirstAsJsonAndTable) {
    const std::wstring tag = WyTest::UniqueName(L"histcmd");
    const std::wstring older = L"C:\\" + tag + L"\\caf\x00e9 \"q\".tmp";
    const std::wstring newer = L"HKCU\\Software\\" + tag + L"|v";
    ICleanHistorySink& sink = CleanHistory::Sink();
    ASSERT_TRUE(sink.AddCleanRecord("File", older, 2048));
    ASSERT_TRUE(sink.AddCleanRecord("Reg", newer, 0));
    sink.CommitAndClose();
    const std::wstring file = CWyTraceSqlite3Log::MachineDatabasePath();
    const std::string where = "FROM CleanHistory WHERE Path='" + WyTest::ToUtf8(newer) + "'";
    const std::string id = SqliteTest::Text(file, "SELECT IdofIndex " + where);
    const std::string today = SqliteTest::Text(file, "SELECT date('now')");
    const std::string version = SqliteTest::Text(file, "SELECT Version " + where);

    WyTest::ProcessResult run = RunHistory(L"--json --limit 50");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output.rfind("{\"database\":\"" + JsonText(file) + "\",\"rows\":[{\"id\":", 0),
              0u)
        << run.output;
    const std::string newerRow = "{\"id\":" + id + ",\"time\":\"" + today +
                                 "\",\"type\":\"Reg\",\"path\":\"" + JsonText(newer) +
                                 "\",\"size\":0,\"version\":" + version + "}";
    const std::string olderRow = "{\"id\":" + std::to_string(std::stoll(id) - 1) +
                                 ",\"time\":\"" + today + "\",\"type\":\"File\",\"path\":\"" +
                                 JsonText(older) + "\",\"size\":2048,\"version\":" + version + "}";
    EXPECT_NE(run.output.find(newerRow + "," + olderRow), std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - 3), "]}\n");

    WyTest::ProcessResult table = RunHistory(L"");
    EXPECT_EQ(table.exitCode, 0u) << table.output;
    EXPECT_NE(table.output.find(WyTest::ToUtf8(older) + "  (2.0 KB)"), std::string::npos)
        << table.output;
    WyTest::ProcessResult one = RunHistory(L"--json --limit 1");
    EXPECT_EQ(one.output.find("},{"), std::string::npos) << one.output;
}

TEST(HistoryCommand, LimitMustBeAWholeNumber) {
    for (const wchar_t* limit : {L"0", L"-3", L"ten", L"1234567890"}) {
        WyTest::ProcessResult run = RunHistory(std::wstring(L"--limit ") + limit);
        EXPECT_EQ(run.exitCode, 2u) << run.output;
        EXPECT_NE(run.output.find("--limit"), std::string::npos) << run.output;
    }
}

}  // namespace
