// HostPlanTest.cpp: a plan names each trace by what it is. A file replaced or rewritten since
// the scan that wrote the plan, and an INI value changed since, are not the planned traces:
// they stay, said to have changed since the plan, while the planned traces that are still
// themselves go. A scan --save stopped by Ctrl+C writes no plan and leaves none of an earlier
// scan at that name to be taken for it; a file there that is no plan stays.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"

using namespace WyHostTest;

namespace {

// Three files of an item, and an INI file of another with two keys.
struct PlanFixture {
    PlanFixture() : dir(L"plan") {
        CreateDirectoryW((dir / L"files").c_str(), nullptr);
        CreateDirectoryW((dir / L"ini").c_str(), nullptr);
        ok = AddFile(L"a.tmp", std::string(1000, 'a')) && AddFile(L"b.tmp", std::string(2000, 'b')) &&
             AddFile(L"c.tmp", std::string(3000, 'c')) &&
             WyTest::WriteFileBytes(Ini(), "[Recent]\r\nFile1=one.txt\r\nFile2=two.txt\r\n") &&
             AgeAccessTime(Ini()) &&
             WyTest::WriteFileBytes(
                 dir / L"rules.xml",
                 "<trace><filters><filter name=\"f\" column=\"filename\" relation=\"is\" value=\"x\" "
                 "action=\"exclude\"/></filters><tree><node name=\"g\" type=\"group\"><title>G</title>"
                 "<iconurl>i</iconurl><node name=\"files\" type=\"item\" recommend=\"true\"><title>F"
                 "</title><iconurl>i</iconurl><atom type=\"file\" path=\"" + WyTest::ToUtf8(dir / L"files") +
                 "\" level=\"1\"/></node><node name=\"recent\" type=\"item\" recommend=\"true\"><title>R"
                 "</title><iconurl>i</iconurl><atom type=\"ini\" path=\"" + WyTest::ToUtf8(dir / L"ini") +
                 "\" filename=\"app.ini\" level=\"1\"/></node></node></tree></trace>");
    }
    bool AddFile(const std::wstring& name, const std::string& bytes) const {
        return WyTest::WriteFileBytes(File(name), bytes) && AgeAccessTime(File(name));
    }
    std::wstring File(const std::wstring& name) const { return dir / (L"files\\" + name); }
    std::wstring Ini() const { return dir / L"ini\\app.ini"; }
    WyTest::ProcessResult Run(const std::wstring& args) const {
        return WyTest::RunProcess(L"\"" + HostExe() + L"\" " + args + L" --rules \"" +
                                  (dir / L"rules.xml") + L"\"");
    }
    std::string IniText() const {
        std::string text;
        WyTest::ReadFileBytes(Ini(), &text);
        return text;
    }

    WyTest::TempDir dir;
    bool ok = false;
};

// The file rewritten in place: its size and id kept, its last-write time an hour on from the
// one AgeAccessTime gave it.
bool RewriteLater(const std::wstring& path, const std::string& bytes) {
    if (!WyTest::WriteFileBytes(path, bytes) || !AgeAccessTime(path)) return false;
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    SYSTEMTIME later = {2001, 1, 1, 1, 13, 0, 0, 0};
    FILETIME time;
    const bool done = file != INVALID_HANDLE_VALUE && SystemTimeToFileTime(&later, &time) &&
                      SetFileTime(file, nullptr, nullptr, &time);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return done;
}

}  // namespace

TEST(HostPlan, TracesChangedSinceThePlanStay) {
    PlanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const std::wstring plan = fixture.dir / L"plan.json";
    WyTest::ProcessResult run = fixture.Run(L"scan --save \"" + plan + L"\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;

    // b.tmp is another file now, of another size; c.tmp the same file rewritten later; the
    // second INI key holds another value.
    ASSERT_TRUE(DeleteFileW(fixture.File(L"b.tmp").c_str()));
    ASSERT_TRUE(fixture.AddFile(L"b.tmp", std::string(777, 'n')));
    ASSERT_TRUE(RewriteLater(fixture.File(L"c.tmp"), std::string(3000, 'r')));
    ASSERT_TRUE(WyTest::WriteFileBytes(fixture.Ini(), "[Recent]\r\nFile1=one.txt\r\nFile2=other.txt\r\n") &&
                AgeAccessTime(fixture.Ini()));

    run = fixture.Run(L"clean --yes --json --plan \"" + plan + L"\"");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_FALSE(WyTest::FileExists(fixture.File(L"a.tmp")));
    EXPECT_TRUE(WyTest::FileExists(fixture.File(L"b.tmp"))) << "the replaced file was removed";
    EXPECT_TRUE(WyTest::FileExists(fixture.File(L"c.tmp"))) << "the rewritten file was removed";
    EXPECT_FALSE(Contains(fixture.IniText(), "File1=")) << fixture.IniText();
    EXPECT_TRUE(Contains(fixture.IniText(), "File2=other.txt")) << fixture.IniText();
    const std::string json = JsonLine(run.output);
    const size_t changedAt = json.find("\"changed_since_plan\":[");
    ASSERT_NE(changedAt, std::string::npos) << json;
    for (const std::string& changed :
         {JsonPath(fixture.File(L"b.tmp")), JsonPath(fixture.File(L"c.tmp")), std::string("File2")})
        EXPECT_TRUE(Contains(json.substr(changedAt), changed)) << changed << "\n" << json;
    EXPECT_TRUE(Contains(json, "\"reason\":\"changed since the plan\"")) << json;
    EXPECT_TRUE(Contains(json, "\"gone_already\":[]")) << json;
    EXPECT_TRUE(Contains(json, "\"total_removed\":{\"filecount\":1,\"filesize\":1000,")) << json;

    // A plan of the earlier format, which named traces by their fields alone, is refused.
    ASSERT_TRUE(WyTest::WriteFileBytes(plan, "{\"plan\":1,\"rules\":\"x\",\"items\":[]}"));
    run = fixture.Run(L"clean --yes --plan \"" + plan + L"\"");
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_TRUE(Contains(run.output, "run wytrace scan --save again")) << run.output;
    EXPECT_TRUE(WyTest::FileExists(fixture.File(L"b.tmp")));
}

// Ctrl+C while the scan waits for another run to end: the scan does not happen, and no plan is
// there to be taken for it.
TEST(HostPlan, AStoppedScanWritesNoPlanAndLeavesNoneOfAnEarlierScan) {
    PlanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const std::wstring plan = fixture.dir / L"plan.json";
    const std::wstring notes = fixture.dir / L"notes.json";  // the user's, no plan
    ASSERT_EQ(fixture.Run(L"scan --save \"" + plan + L"\"").exitCode, 0u);
    ASSERT_TRUE(WyTest::FileExists(plan));
    ASSERT_TRUE(WyTest::WriteFileBytes(notes, "{\"mine\":true}"));
    for (const std::wstring& target : {plan, notes}) {
        SCOPED_TRACE(WyTest::ToUtf8(target));
        RunLockHolder other(false);
        ASSERT_TRUE(other.held);
        ConsoleChild child(L"scan --save \"" + target + L"\" --rules \"" + (fixture.dir / L"rules.xml") + L"\"",
                           fixture.dir / L"output.txt");
        ASSERT_TRUE(child.started);
        ASSERT_TRUE(child.WaitFor("another scan is running; waiting")) << child.Output();
        ASSERT_TRUE(child.SendCtrlC());
        EXPECT_EQ(child.Wait(), 3u) << child.Output();
        other.Release();
        const std::string output = child.Output();
        EXPECT_TRUE(Contains(output, "no plan written")) << output;
        EXPECT_FALSE(Contains(output, "Plan saved")) << output;
    }
    EXPECT_FALSE(WyTest::FileExists(plan));
    std::string text;
    EXPECT_TRUE(WyTest::ReadFileBytes(notes, &text) && text == "{\"mine\":true}") << text;
    WyTest::ProcessResult run = fixture.Run(L"clean --yes --plan \"" + plan + L"\"");
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_TRUE(WyTest::FileExists(fixture.File(L"a.tmp")));
}
