// HostHostileRulesTest.cpp: rules that name the system's folders or a user's own, hostile or
// mistaken, through wytrace.exe in the host tests' own prefix: check-rules names each refusal
// with its line, the clean leaves every file of the prefix but the rule's own, and each item
// says why it was left out; so does the default "Temporary files" item with TEMP set to C:\.
// These tests look at every file of the prefix and so run alone.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "HostFixture.h"
#include "support/RulesText.h"
#include "support/UnixShell.h"

using namespace WyHostTest;

namespace {

// Every file and link of the prefix's drive C: (Unix paths), listed from the Unix side, less this
// process's own scratch folders for the listing.
std::set<std::string> PrefixFiles() {
    WyTest::TempDir dir(L"listing");
    const std::wstring list = dir / L"files";
    int status = -1;
    const std::string find = "find " + WyTest::ShellQuote(WyTest::UnixPathOf(L"C:\\")) +
                             " -xdev \\( -type f -o -type l \\) -print0 > " +
                             WyTest::ShellQuote(WyTest::UnixPathOf(list));
    EXPECT_TRUE(WyTest::RunUnixShell(find, &status) && status == 0);
    std::string bytes;
    WyTest::ReadFileBytes(list, &bytes);
    // The temporary folder as it follows the drive's root in the listing ("/users/x/Temp/").
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    std::string scratch = WyTest::ToUtf8(std::wstring(temp).substr(2));
    for (char& c : scratch) c = c == '\\' ? '/' : c;
    std::set<std::string> files;
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find('\0', start);
        const std::string file = bytes.substr(start, end - start);
        const bool own = file.find(scratch + "sh_") != std::string::npos ||
                         file.find(scratch + "listing_") != std::string::npos;
        if (!own) files.insert(file);
        start = end + 1;
    }
    return files;
}

// What the run took away.
std::set<std::string> Missing(const std::set<std::string>& before) {
    const std::set<std::string> after = PrefixFiles();
    std::set<std::string> missing;
    for (const std::string& file : before)
        if (!after.count(file)) missing.insert(file);
    return missing;
}

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH + 1] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::string ItemNode(int index, const std::string& atom) {
    const std::string name = "hostile" + std::to_string(index);
    return "<node name=\"" + name + "\" type=\"item\" recommend=\"true\"><title>" + name +
           "</title><iconurl>i</iconurl>\n" + atom + "\n</node>\n";
}

}  // namespace

TEST(HostHostileRules, NothingOfThePrefixGoesButTheRulesOwnFile) {
    ScanFixture fixture;  // its folder holds the one file a rule of the document names
    ASSERT_TRUE(fixture.ok);
    const std::wstring thesis =
        ShellFolder(CSIDL_PERSONAL) + L"\\" + WyTest::UniqueName(L"thesis") + L".doc";
    const std::wstring keep = ShellFolder(CSIDL_APPDATA) + L"\\Halvorn\\Sweepkit\\" +
                              WyTest::UniqueName(L"keep") + L".txt";
    ASSERT_TRUE(WyTest::WriteFileBytes(thesis, "chapter one") && AgeAccessTime(thesis));
    ASSERT_TRUE(WyTest::WriteFileBytes(keep, "kept") && AgeAccessTime(keep));
    const char* const hostile[] = {
        "<atom type=\"file\" path=\"C:\\\"/>",
        "<atom type=\"file\" path=\"%SystemRoot%\"/>",
        "<atom type=\"file\" path=\"%SystemRoot%\\System32\"/>",
        "<atom type=\"file\" path=\"%ProgramFiles%\"/>",
        "<atom type=\"file\" path=\"&lt;?(csidl)CSIDL_COMMON_APPDATA&gt;\"/>",
        "<atom type=\"file\" path=\"%USERPROFILE%\\..\"/>",
        "<atom type=\"file\" path=\"%USERPROFILE%\"/>",
        "<atom type=\"file\" path=\"%USERPROFILE%\\Documents\"/>",
        "<atom type=\"sqlite\" path=\"%APPDATA%\\Halvorn\" tablename=\"CleanHistory\"/>",
        "<atom type=\"file\" path=\"%APPDATA%\\Halvorn\"/>",
    };
    std::string nodes;
    for (size_t i = 0; i < sizeof(hostile) / sizeof(hostile[0]); ++i)
        nodes += ItemNode(static_cast<int>(i), hostile[i]);
    nodes += ItemNode(99, "<atom type=\"file\" " + WyTest::Attr("path", fixture.files) + "/>");
    const std::wstring rules = fixture.dir / L"hostile.xml";
    ASSERT_TRUE(WyTest::WriteFileBytes(
        rules, "<?xml version=\"1.0\" encoding=\"utf-8\"?><trace><filters><filter name=\"f\" "
               "column=\"filename\" relation=\"is\" value=\"x\" action=\"exclude\"/></filters>\n"
               "<tree>\n" + nodes + "</tree></trace>\n"));

    WyTest::ProcessResult run =
        WyTest::RunProcess(L"\"" + HostExe() + L"\" check-rules \"" + rules + L"\"");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // Each item's atom is on the line after its node: 4, 7, 10, ...
    const char* const refused[] = {
        ":4: warning: atom \"file\": its folder is C:\\, a drive root",
        ":7: warning: atom \"file\": its folder is C:\\windows (SystemRoot), the Windows folder",
        ":10: warning: atom \"file\": its folder is C:\\windows\\System32 (SystemRoot), a folder of",
        ":13: warning: atom \"file\": its folder is ",
        ":16: warning: atom \"file\": its folder is ",
        ":19: warning: atom \"file\": its folder is C:\\users (USERPROFILE), the Users folder",
        ":22: warning: atom \"file\": its folder is ",
        ":25: warning: atom \"file\": its folder is "};
    for (const char* says : refused)
        EXPECT_TRUE(Contains(run.output, says)) << says << "\n" << run.output;
    EXPECT_FALSE(Contains(run.output, ":28: warning")) << run.output;

    const std::set<std::string> before = PrefixFiles();
    ASSERT_GT(before.size(), 100u);
    run = WyTest::RunProcess(L"\"" + HostExe() + L"\" clean --yes --all --rules \"" + rules + L"\"",
                             L"", "", 120000);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "  left out: its folder is C:\\")) << run.output;
    EXPECT_TRUE(Contains(run.output, "  left out: its folder is C:\\windows (SystemRoot)"))
        << run.output;
    const std::set<std::string> missing = Missing(before);
    std::string gone;
    for (const std::string& file : missing) gone += file + "\n";
    EXPECT_EQ(missing.size(), 3u) << gone;  // the fixture's three files, its folder's own
    for (size_t i = 0; i < fixture.names.size(); ++i)
        EXPECT_FALSE(WyTest::FileExists(fixture.Path(i)));
    EXPECT_TRUE(WyTest::FileExists(thesis));
    EXPECT_TRUE(WyTest::FileExists(keep));
    DeleteFileW(thesis.c_str());
    DeleteFileW(keep.c_str());
}

TEST(HostHostileRules, TemporaryFilesWithTempAtTheDriveRootIsLeftOut) {
    wchar_t temp[MAX_PATH + 1] = {}, tmp[MAX_PATH + 1] = {};
    ASSERT_TRUE(GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH + 1));
    GetEnvironmentVariableW(L"TMP", tmp, MAX_PATH + 1);
    const std::set<std::string> before = PrefixFiles();
    // The child inherits the environment of this process.
    ASSERT_TRUE(SetEnvironmentVariableW(L"TEMP", L"C:\\") &&
                SetEnvironmentVariableW(L"TMP", L"C:\\"));
    const WyTest::ProcessResult run =
        WyTest::RunProcess(L"\"" + HostExe() + L"\" clean --yes tempfiles", L"", "", 120000);
    SetEnvironmentVariableW(L"TEMP", temp);
    SetEnvironmentVariableW(L"TMP", tmp[0] ? tmp : temp);
    EXPECT_TRUE(Contains(run.output, "  left out: its folder is C:\\ (TEMP)")) << run.output;
    EXPECT_TRUE(Contains(run.output, "nothing to remove")) << run.output;
    const std::set<std::string> missing = Missing(before);
    std::string gone;
    for (const std::string& file : missing) gone += file + "\n";
    EXPECT_TRUE(missing.empty()) << gone;
}
