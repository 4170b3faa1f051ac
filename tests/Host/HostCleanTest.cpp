// HostCleanTest.cpp: what "clean" removes and what it says it removed: a plan cleans exactly
// what its scan found, keep rules (given and persistent) hold traces back, a bare clean takes
// only the recommended items, and a file still in place after the clean is reported as such.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "support/FolderSwap.h"
#include "support/UnixShell.h"

using namespace WyHostTest;

namespace {

// A file held open without delete sharing, as a running program holds its files.
struct HeldOpen {
    explicit HeldOpen(const std::wstring& path)
        : handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldOpen() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    HANDLE handle;
};

// A rule added to the user's keep list for one test, and taken off again.
struct KeepListRule {
    explicit KeepListRule(const std::wstring& rule) : text(rule) {
        added = WyTest::RunProcess(L"\"" + HostExe() + L"\" keep add \"" + text + L"\"");
    }
    ~KeepListRule() { WyTest::RunProcess(L"\"" + HostExe() + L"\" keep remove \"" + text + L"\""); }
    std::wstring text;
    WyTest::ProcessResult added;
};

}  // namespace

// A file that appears between the scan and the clean is not in the plan and stays; the plan's
// traces go, and one already gone is reported as such.
TEST(HostPlan, CleansExactlyWhatTheScanFound) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const std::wstring plan = fixture.dir / L"plan.json";
    WyTest::ProcessResult run = fixture.Run(L"scan --save \"" + plan + L"\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    ASSERT_TRUE(WyTest::FileExists(plan));

    // "a.tmp" sorts first, so every later index moves: a plan by index would miss.
    ASSERT_TRUE(fixture.AddFile(L"a.tmp", 10));
    ASSERT_TRUE(DeleteFileW(fixture.Path(2).c_str()));
    run = fixture.Run(L"clean --yes --json --plan \"" + plan + L"\"");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(WyTest::FileExists(fixture.files + L"\\a.tmp"));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(0)));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(1)));
    const std::string json = JsonLine(run.output);
    EXPECT_TRUE(Contains(json, "\"gone_already\":[\"" + JsonPath(fixture.Path(2)) + "\"]")) << json;
    EXPECT_TRUE(Contains(json, "\"reason\":\"new since the plan\"")) << json;
    EXPECT_TRUE(Contains(json, "\"total_removed\":{\"filecount\":2,\"filesize\":3000,")) << json;

    // Items are named by the plan; naming them again is a usage error.
    run = fixture.Run(L"clean --yes --plan \"" + plan + L"\" files");
    EXPECT_EQ(run.exitCode, 2u) << run.output;
    ASSERT_TRUE(WyTest::WriteFileBytes(plan, "{\"plan\":1,\"rules\":\"x\",\"items\":[{\"name\":"));
    run = fixture.Run(L"clean --yes --plan \"" + plan + L"\"");
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_TRUE(Contains(run.output, "not a JSON document")) << run.output;
    EXPECT_TRUE(WyTest::FileExists(fixture.files + L"\\a.tmp"));
}

// The plan's folder is replaced by a link to a victim's folder of files of the same names before
// "clean --plan": the fresh scan finds the victim's files in another place than the plan's, so
// they are not the plan's traces and stay, and so do the plan's own, in the folder put aside.
TEST(HostPlan, ASwappedFolderIsNotCleanedThroughThePlan) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    WyTest::TempDir victims(L"planvictim");
    for (const std::wstring& name : fixture.names)
        ASSERT_TRUE(WyTest::WriteFileBytes(victims / name, "victim's own") &&
                    AgeAccessTime(victims / name));
    const std::wstring plan = fixture.dir / L"plan.json";
    WyTest::ProcessResult run = fixture.Run(L"scan --save \"" + plan + L"\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    {
        WyTest::FolderSwap swap(fixture.files, victims.path());
        ASSERT_TRUE(swap.Swap());
        run = fixture.Run(L"clean --yes --json --plan \"" + plan + L"\"");
        EXPECT_TRUE(Contains(run.output, "\"total_removed\":{\"filecount\":0,")) << run.output;
        EXPECT_TRUE(Contains(run.output, "\"reason\":\"changed since the plan\"")) << run.output;
    }
    for (const std::wstring& name : fixture.names) {
        std::string bytes;
        EXPECT_TRUE(WyTest::ReadFileBytes(victims / name, &bytes) && bytes == "victim's own")
            << WyTest::ToUtf8(name);
    }
    for (size_t i = 0; i < fixture.names.size(); ++i)
        EXPECT_TRUE(WyTest::FileExists(fixture.Path(i)));
}

TEST(HostKeep, GlobsRepeatAndTheKeepListHolds) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    WyTest::ProcessResult run = fixture.Run(L"clean --yes --keep files:*PLAIN* --keep \"files:*&*\"");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(WyTest::FileExists(fixture.Path(0)));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(1)));
    EXPECT_TRUE(WyTest::FileExists(fixture.Path(2)));
    EXPECT_TRUE(Contains(run.output, "Freed 2.0 KB: 1 file removed, 2 kept.")) << run.output;

    // The keep list is the user's, shared by every test: the rule names this fixture's folder.
    KeepListRule rule(L"*:" + fixture.files + L"\\plain*");
    ASSERT_EQ(rule.added.exitCode, 0u) << rule.added.output;
    run = WyTest::RunProcess(L"\"" + HostExe() + L"\" keep list");
    EXPECT_TRUE(Contains(run.output, WyTest::ToUtf8(rule.text))) << run.output;
    run = fixture.Run(L"scan");
    EXPECT_TRUE(Contains(run.output, "plain.tmp  [kept]")) << run.output;
    run = fixture.Run(L"clean --yes");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(WyTest::FileExists(fixture.Path(0)));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(2)));

    run = WyTest::RunProcess(L"\"" + HostExe() + L"\" keep add files:3");
    EXPECT_EQ(run.exitCode, 2u) << "an index moves between runs: " << run.output;
    run = WyTest::RunProcess(L"\"" + HostExe() + L"\" keep remove nosuch:*");
    EXPECT_EQ(run.exitCode, 1u) << run.output;
}

// Two items, one not recommended: what each way of naming them takes.
TEST(HostChoice, RecommendedItemsByDefault) {
    WyTest::TempDir dir(L"choice");
    const std::wstring rec = dir / L"rec", other = dir / L"other";
    CreateDirectoryW(rec.c_str(), nullptr);
    CreateDirectoryW(other.c_str(), nullptr);
    ASSERT_TRUE(WyTest::WriteFileBytes(rec + L"\\r.tmp", "r") && AgeAccessTime(rec + L"\\r.tmp"));
    ASSERT_TRUE(WyTest::WriteFileBytes(other + L"\\o.tmp", "o") && AgeAccessTime(other + L"\\o.tmp"));
    auto item = [](const char* name, const char* recommend, const std::wstring& path) {
        return std::string("<node name=\"") + name + "\" type=\"item\" recommend=\"" + recommend +
               "\"><title>" + name + "</title><iconurl>i</iconurl><atom type=\"file\" path=\"" +
               WyTest::ToUtf8(path) + "\"/></node>";
    };
    ASSERT_TRUE(WyTest::WriteFileBytes(
        dir / L"rules.xml",
        "<trace><filters><filter name=\"f\" column=\"filename\" relation=\"is\" value=\"x\" "
        "action=\"exclude\"/></filters><tree><node name=\"browser\" type=\"group\"><title>B</title>"
        "<iconurl>i</iconurl>" + item("iecache", "true", rec) + item("iecookies", "false", other) +
        "</node></tree></trace>"));
    struct Case {
        const wchar_t* args;
        DWORD exitCode;
        const char* says;  // in the output
        bool recScanned, otherScanned;
    };
    const Case cases[] = {
        {L"", 0, "\"left_out\":[\"iecookies\"]", true, false},
        {L"browser", 0, "\"left_out\":[\"iecookies\"]", true, false},
        {L"ie*", 0, "\"left_out\":[\"iecookies\"]", true, false},
        {L"--all", 0, "\"left_out\":[]", true, true},
        {L"iecookies", 0, "\"left_out\":[]", false, true},
        {L"iecokies", 2, "did you mean iecookies", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WyTest::ToUtf8(c.args));
        WyTest::ProcessResult run = WyTest::RunProcess(L"\"" + HostExe() + L"\" scan --json " +
                                                       c.args + L" --rules \"" + (dir / L"rules.xml") + L"\"");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE(Contains(run.output, c.says)) << run.output;
        EXPECT_EQ(Contains(run.output, "\"name\":\"iecache\""), c.recScanned) << run.output;
        EXPECT_EQ(Contains(run.output, "\"name\":\"iecookies\""), c.otherScanned) << run.output;
    }
    WyTest::ProcessResult run = WyTest::RunProcess(L"\"" + HostExe() + L"\" clean --yes --rules \"" +
                                                   (dir / L"rules.xml") + L"\"");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "left out: iecookies (name them or add --all)")) << run.output;
    EXPECT_FALSE(WyTest::FileExists(rec + L"\\r.tmp"));
    EXPECT_TRUE(WyTest::FileExists(other + L"\\o.tmp")) << "a bare clean took a not recommended item";
}

// A file in use is not removed: the clean says so, exits 4, and the engine's skip list then
// hides it from scans until "skipped --clear".
TEST(HostHonesty, LockedFileIsLeftInPlaceAndSkippedUntilCleared) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    {
        HeldOpen held(fixture.Path(0));
        ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
        WyTest::ProcessResult run = fixture.Run(L"clean --yes");
        EXPECT_EQ(run.exitCode, 4u) << run.output;
        EXPECT_TRUE(Contains(run.output, "Freed 4.9 KB: 2 files removed, 1 left in place (in use)."))
            << run.output;
        EXPECT_TRUE(Contains(run.output, "plain.tmp  [left in place: in use]")) << run.output;
    }
    ASSERT_TRUE(WyTest::FileExists(fixture.Path(0)));
    ASSERT_TRUE(fixture.AddFile(fixture.names[1], 2000));
    WyTest::ProcessResult run = fixture.Run(L"clean --yes --json");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "\"total_removed\":{\"filecount\":1,")) << run.output;
    EXPECT_TRUE(WyTest::FileExists(fixture.Path(0))) << "the skip list should hide it";
    EXPECT_TRUE(Contains(run.output, "\"passedover\":1,\"inuse\":0,\"notes\":[\"1 passed over because an "
                                     "earlier clean could not remove it (wytrace skipped)\"]"))
        << run.output;
    run = fixture.Run(L"scan");
    EXPECT_TRUE(Contains(run.output, "Scratch \"files\"      0   0 B         0      0  1 passed over "
                                     "because an earlier clean could not remove it (wytrace skipped)\n"))
        << run.output;

    const std::wstring skipped = L"\"" + HostExe() + L"\" skipped";
    run = WyTest::RunProcess(skipped);
    EXPECT_TRUE(Contains(run.output, WyTest::ToUtf8(fixture.Path(0)))) << run.output;
    run = WyTest::RunProcess(skipped + L" --clear");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    run = WyTest::RunProcess(skipped);
    EXPECT_FALSE(Contains(run.output, WyTest::ToUtf8(fixture.Path(0)))) << run.output;
    run = fixture.Run(L"clean --yes");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(0)));
}

// A name Windows cannot use (a trailing dot) is looked up after the clean as itself: a file the
// clean could not reach is said to be left in place, never removed.
TEST(HostHonesty, ANameWithATrailingDotIsLookedUpAsItself) {
    WyTest::TempDir dir(L"dot");
    const std::wstring files = dir / L"files";
    CreateDirectoryW(files.c_str(), nullptr);
    const std::wstring dotted = L"\\\\?\\" + files + L"\\report.";
    ASSERT_TRUE(WyTest::WriteFileBytes(dotted, "kept by its name") && AgeAccessTime(dotted));
    ASSERT_TRUE(WyTest::WriteFileBytes(files + L"\\plain.tmp", "x") && AgeAccessTime(files + L"\\plain.tmp"));
    ASSERT_TRUE(WyTest::WriteFileBytes(
        dir / L"rules.xml",
        "<trace><filters><filter name=\"f\" column=\"filename\" relation=\"is\" value=\"x\" "
        "action=\"exclude\"/></filters><tree><node name=\"g\" type=\"group\"><title>G</title>"
        "<iconurl>i</iconurl><node name=\"files\" type=\"item\" recommend=\"true\"><title>F</title>"
        "<iconurl>i</iconurl><atom type=\"file\" path=\"" + WyTest::ToUtf8(files) +
        "\" level=\"1\"/></node></node></tree></trace>"));
    WyTest::ProcessResult run = WyTest::RunProcess(L"\"" + HostExe() + L"\" clean --yes --json --rules \"" +
                                                   (dir / L"rules.xml") + L"\"");
    const std::string json = JsonLine(run.output);
    const bool stays = WyTest::FileExists(dotted);
    EXPECT_FALSE(WyTest::FileExists(files + L"\\plain.tmp"));
    EXPECT_EQ(run.exitCode, stays ? 4u : 0u) << run.output;
    EXPECT_EQ(Contains(json, "\"left_in_place\":1"), stays) << json;
    EXPECT_EQ(Contains(json, "\"total_removed\":{\"filecount\":2,"), !stays) << json;
}

// A name Windows cannot use (made from the Unix side) is listed, never removed or counted as
// removed, and shown again by the next scan; one that opens in its "\\?\" form goes, and not
// its neighbour.
TEST(HostHonesty, ANameWindowsCannotUseIsLeftInPlace) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const std::string folder = WyTest::UnixPathOf(fixture.files);
    const std::string odd = WyTest::ShellQuote(folder + "/a*b");
    const std::string dotted = WyTest::ShellQuote(folder + "/plain.tmp.");
    int status = -1;
    // Aged as the fixture's files are, out of the guard for files of the previous run.
    ASSERT_TRUE(WyTest::RunUnixShell("printf odd > " + odd + " && printf dot > " + dotted +
                                         " && touch -a -d 2001-01-01 " + odd + " " + dotted,
                                     &status) &&
                status == 0);
    WyTest::ProcessResult run = fixture.Run(L"clean --yes --keep files:plain.tmp");
    EXPECT_EQ(run.exitCode, 4u) << run.output;
    EXPECT_TRUE(Contains(run.output, "a*b  [left in place: a name Windows cannot use]"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "Freed 4.9 KB: 3 files removed, 1 kept, 1 left in place (a "
                                     "name Windows cannot use)."))
        << run.output;
    EXPECT_TRUE(WyTest::FileExists(fixture.Path(0)));  // the neighbour of "plain.tmp."
    run = fixture.Run(L"scan");
    EXPECT_TRUE(Contains(run.output, "a*b  [left in place: a name Windows cannot use]"))
        << run.output;
    ASSERT_TRUE(WyTest::RunUnixShell("[ -e " + odd + " ] && ! [ -e " + dotted + " ] && rm " + odd,
                                     &status));
    EXPECT_EQ(status, 0) << "a*b stays, plain.tmp. goes";
}
