// HostSqliteTest.cpp: what the console says of SQLite tables. A table whose DELETE did not
// complete is left in place with its reason, out of the clean history, and the clean exits 4,
// while the table beside it is emptied. A database another program holds is said to be in use
// on its item's row and in --json, a clean of it exits 4, and a running program that the rules
// name for the item is said before the scan starts.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Host/HostFixture.h"
#include "support/SqliteTestKit.h"

using namespace WyHostTest;

namespace {

std::string Rules(const std::wstring& folder, const std::string& attributes,
                  std::initializer_list<const char*> tables) {
    std::string atoms;
    for (const char* table : tables)
        atoms += "<atom type=\"sqlite\" path=\"" + WyTest::ToUtf8(folder) +
                 "\" filename=\"History\" level=\"1\" tablename=\"" + table + "\"/>";
    return "<trace><filters><filter name=\"f\" column=\"filename\" relation=\"is\" value=\"x\" "
           "action=\"exclude\"/></filters><tree><node name=\"g\" type=\"group\"><title>G</title>"
           "<iconurl>i</iconurl><node name=\"browser\" type=\"item\" recommend=\"true\" " + attributes +
           "><title>Browser history</title><iconurl>i</iconurl>" + atoms +
           "</node></node></tree></trace>";
}

WyTest::ProcessResult Host(const WyTest::TempDir& dir, const std::wstring& args) {
    return WyTest::RunProcess(L"\"" + HostExe() + L"\" " + args + L" --rules \"" + (dir / L"rules.xml") + L"\"");
}

}  // namespace

TEST(HostSqlite, ATableWhoseDeleteFailedIsLeftInPlaceAndOutOfTheHistory) {
    WyTest::TempDir dir(L"sqlfail");
    const std::wstring db = dir / L"History";
    ASSERT_EQ(SqliteTest::Exec(db, "CREATE TABLE urls(u TEXT); INSERT INTO urls VALUES('a'),('b');"
                                   "CREATE TABLE visits(v TEXT); INSERT INTO visits VALUES('c'),('d');"
                                   "CREATE TRIGGER keep BEFORE DELETE ON visits BEGIN "
                                   "SELECT RAISE(ABORT, 'refused'); END;"),
              SQLITE_OK);
    ASSERT_TRUE(AgeAccessTime(db));
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"rules.xml", Rules(dir.path(), "", {"urls", "visits"})));

    WyTest::ProcessResult run = Host(dir, L"clean --yes --json");
    EXPECT_EQ(run.exitCode, 4u) << run.output;
    EXPECT_EQ(SqliteTest::Scalar(db, "SELECT count(*) FROM urls"), 0);
    EXPECT_EQ(SqliteTest::Scalar(db, "SELECT count(*) FROM visits"), 2);
    const std::string json = JsonLine(run.output);
    EXPECT_TRUE(Contains(json, "\"left_in_place\":1,")) << json;
    EXPECT_TRUE(Contains(json, "\"summary\":\"Freed 0 B: 0 files and 1 other trace removed, 1 left in "
                               "place (not removed).\""))
        << json;

    run = WyTest::RunProcess(L"\"" + HostExe() + L"\" history --json --limit 1000");
    EXPECT_TRUE(Contains(run.output, "\"path\":\"" + JsonPath(db) + "|urls\"")) << run.output;
    EXPECT_FALSE(Contains(run.output, "\"path\":\"" + JsonPath(db) + "|visits\"")) << run.output;
}

TEST(HostSqlite, ADatabaseAnotherProgramHoldsIsSaidAndItsCleanExits4) {
    WyTest::TempDir dir(L"sqlheld");
    const std::wstring db = dir / L"History";
    ASSERT_EQ(SqliteTest::Exec(db, "CREATE TABLE urls(u TEXT); INSERT INTO urls VALUES('a');"), SQLITE_OK);
    ASSERT_TRUE(AgeAccessTime(db));
    // The test program itself is the running program the rules name.
    const std::string process = "process=\"nosuch.exe|" + WyTest::ToUtf8(OwnImage()) + "\"";
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"rules.xml", Rules(dir.path(), process, {"urls"})));
    SqliteTest::LockHolder browser(db, "BEGIN EXCLUSIVE");
    ASSERT_TRUE(browser.WaitHeld());

    WyTest::ProcessResult run = Host(dir, L"scan");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, WyTest::ToUtf8(OwnImage(true)) +
                                         " is running: close it to clean Browser history\n"))
        << run.output;
    EXPECT_FALSE(Contains(run.output, "nosuch.exe")) << run.output;
    EXPECT_TRUE(Contains(run.output, "0  in use by another program (close it to clean)\n")) << run.output;
    run = Host(dir, L"scan --json");
    EXPECT_TRUE(Contains(JsonLine(run.output), "\"inuse\":1,\"notes\":[\"in use by another program "
                                               "(close it to clean)\"]"))
        << run.output;
    run = Host(dir, L"clean --yes");
    EXPECT_EQ(run.exitCode, 4u) << run.output;
    EXPECT_TRUE(Contains(run.output, "1 item could not be read (in use)")) << run.output;
    browser.Release();
    EXPECT_EQ(SqliteTest::Scalar(db, "SELECT count(*) FROM urls"), 1);
}
