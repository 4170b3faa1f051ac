// HostCommandTest.cpp: wytrace.exe run as a child process: usage, info (with the engine's
// common library present, absent, and planted in the working folder), list, and the version,
// which is the desktop app's too.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

std::wstring HostExe() { return WyTest::ExeFolder() + L"\\wytrace.exe"; }

WyTest::ProcessResult RunHost(const std::wstring& exe, const std::wstring& args,
                              const std::wstring& cwd = L"") {
    return WyTest::RunProcess(L"\"" + exe + L"\" " + args, cwd);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The product version the file's version resource gives ("1.0.0"); empty without one.
std::string ProductVersion(const std::wstring& file) {
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
    std::vector<BYTE> block(size ? size : 1);
    wchar_t* text = nullptr;
    UINT length = 0;
    if (!size || !GetFileVersionInfoW(file.c_str(), 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                        reinterpret_cast<void**>(&text), &length) || !text)
        return std::string();
    return WyTest::ToUtf8(text);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// The host and the engine copied into a fresh folder, without WyCommon.dll beside them.
struct LoneHost {
    LoneHost() : dir(L"host") {
        copied = CopyFileW(HostExe().c_str(), (dir / L"wytrace.exe").c_str(), FALSE) &&
                 CopyFileW((WyTest::ExeFolder() + L"\\WyTraceClearDll.dll").c_str(),
                           (dir / L"WyTraceClearDll.dll").c_str(), FALSE);
    }
    std::wstring exe() const { return dir / L"wytrace.exe"; }
    WyTest::TempDir dir;
    bool copied = false;
};

}  // namespace

TEST(HostUsage, ExitCodesAndMessages) {
    struct Case {
        const wchar_t* args;
        DWORD exitCode;
        const char* says;
    };
    const Case cases[] = {
        {L"--help", 0, "Usage: wytrace"},
        {L"", 2, "Usage: wytrace"},
        {L"frobnicate", 2, "unknown command frobnicate"},
        {L"info --yes", 2, "unknown option --yes"},
        {L"list --rules", 2, "--rules needs a value"},
        {L"list extra", 2, "unexpected argument extra"},
        {L"clean --keep cache", 2, "--keep wants ITEM:INDEX"},
        {L"clean --keep cache:-1", 2, "--keep wants ITEM:INDEX"},
        {L"list --rules=C:\\nosuch-wy.xml", 1, "cannot load the rules C:\\nosuch-wy.xml"},
        {L"info --json=yes", 2, "--json takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WyTest::ToUtf8(c.args));
        WyTest::ProcessResult run = RunHost(HostExe(), c.args);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(Contains(run.output, c.says)) << run.output;
    }
    WyTest::ProcessResult help = RunHost(HostExe(), L"--help");
    for (const char* word : {"info", "list", "scan", "clean", "--keep ITEM:INDEX", "changed since the plan",
                             "held back for six minutes", "passed over for seven days"})
        EXPECT_TRUE(Contains(help.output, word)) << word;
}

TEST(HostInfo, FindsTheEngineAndItsCommonLibrary) {
    WyTest::ProcessResult run = RunHost(HostExe(), L"info");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "interface:    obtained")) << run.output;
    const std::string common = WyTest::ToUtf8(WyTest::ExeFolder() + L"\\WyCommon.dll");
    EXPECT_TRUE(Contains(Lower(run.output), Lower("WyCommon.dll: " + common))) << run.output;
    EXPECT_TRUE(Contains(run.output, "the engine loads it on its first log line")) << run.output;

    run = RunHost(HostExe(), L"info --json");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "\"loaded\":true,\"interface\":true,")) << run.output;
}

TEST(HostInfo, ManagerWorksWithoutTheCommonLibrary) {
    LoneHost host;
    ASSERT_TRUE(host.copied);
    WyTest::ProcessResult run = RunHost(host.exe(), L"info");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "interface:    obtained")) << run.output;
    EXPECT_TRUE(Contains(run.output, "WyCommon.dll: not found")) << run.output;
}

// A WyCommon.dll in the working folder is someone else's file: the engine must not load it.
TEST(HostInfo, IgnoresACommonLibraryPlantedInTheWorkingFolder) {
    LoneHost host;
    ASSERT_TRUE(host.copied);
    WyTest::TempDir planted(L"planted");
    ASSERT_TRUE(CopyFileW((WyTest::ExeFolder() + L"\\WyCommon.dll").c_str(),
                          (planted / L"WyCommon.dll").c_str(), FALSE));
    WyTest::ProcessResult run = RunHost(host.exe(), L"info", planted.path());
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "WyCommon.dll: not found")) << run.output;
}

TEST(HostInfo, MissingEngineFails) {
    WyTest::TempDir dir(L"noengine");
    ASSERT_TRUE(CopyFileW(HostExe().c_str(), (dir / L"wytrace.exe").c_str(), FALSE));
    WyTest::ProcessResult run = RunHost(dir / L"wytrace.exe", L"info");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(Contains(run.output, "(not loaded, error")) << run.output;
    EXPECT_TRUE(Contains(run.output, "interface:    not obtained")) << run.output;
}

TEST(HostUsage, HelpForEveryCommand) {
    for (const char* name : {"info", "list", "scan", "clean", "keep", "skipped", "check-rules", "history",
                             "restore", "help"}) {
        SCOPED_TRACE(name);
        const std::wstring command = WyTest::FromUtf8(name);
        for (const std::wstring& args : {L"help " + command, command + L" --help"}) {
            WyTest::ProcessResult run = RunHost(HostExe(), args);
            EXPECT_EQ(run.exitCode, 0u) << run.output;
            EXPECT_TRUE(Contains(run.output, std::string("Usage: wytrace ") + name)) << run.output;
            EXPECT_TRUE(Contains(run.output, "Exit codes: 0 done (or the user said no), 1 failed, 2 usage, 3 stopped, 4 partial"))
                << run.output;
        }
    }
    const struct {
        const wchar_t* command;
        std::vector<const char*> options;
    } commands[] = {
        {L"clean", {"--plan PLAN", "--keep RULE", "--all", "--details", "--quiet", "--older-than AGE",
                    "--no-wait"}},
        {L"history", {"--json", "--limit N"}},
        {L"restore", {"--json", "--yes"}},
    };
    WyTest::ProcessResult run;
    for (const auto& command : commands) {
        run = RunHost(HostExe(), L"help " + std::wstring(command.command));
        for (const char* option : command.options)
            EXPECT_TRUE(Contains(run.output, std::string("\n  ") + option)) << option << "\n" << run.output;
    }
    EXPECT_EQ(RunHost(HostExe(), L"help nosuch").exitCode, 2u);
    run = RunHost(HostExe(), L"--version");
    EXPECT_EQ(run.exitCode, 0u);
    // One version for both hosts (and the package, made from the same project version).
    const std::string version = ProductVersion(WyTest::ExeFolder() + L"\\WyTraceClear.exe");
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    EXPECT_EQ(run.output, "wytrace " + version + "\n");
}
