// DesktopAppTest.cpp: WyTraceClear.exe driven through its real window by messages, as a user
// would drive it: analyse, untick, clean with the confirmation answered, stop a long analysis,
// keep a trace or a site for good (and wytrace.exe keeps it too), the keep list's warnings,
// what each item's analysis did not offer and why, the running programs, one scan or clean of
// the user at a time, undo a registry clean, filter and sort, the keyboard alone, and the ticks
// and size remembered.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/HostFixture.h"
#include "ProductRegistry.h"
#include "support/BrowserProfileKit.h"
#include "support/DesktopApp.h"
#include "support/RegistryTestKit.h"
#include "support/RulesText.h"
#include "support/SqliteTestKit.h"
#include "support/TestSupport.h"

using WyHostTest::ScanFixture;
using WyTest::CDesktopApp;

namespace {

// The app's identifiers (Host/Desktop/Resource.h), as a test sees them from outside.
const int kAnalyse = 40001, kClean = 40002, kStop = 40003, kHistory = 40005;
const int kUndoRegistry = 40006, kSettings = 40007, kAlwaysKeep = 40009, kKeepSite = 40014;
const int kHistoryRows = 1201;
const int kKeepText = 1102, kKeepAdd = 1103, kKeepWarnings = 1106;
const int kTree = 1001, kFilter = 1003, kList = 1004, kResult = 1005;
const int kUnticked = 1, kTicked = 2, kKept = 4;

std::wstring RulesArg(const ScanFixture& fixture) {
    return L"--rules \"" + (fixture.dir / L"rules.xml") + L"\"";
}

// The app started over the fixture's rules and analysed; the status then says what it found.
::testing::AssertionResult StartAndAnalyse(CDesktopApp& app, const std::wstring& args) {
    if (!app.Start(args)) return ::testing::AssertionFailure() << "no window";
    app.Command(kAnalyse);
    if (!app.WaitIdle()) return ::testing::AssertionFailure() << "the analysis did not end";
    return ::testing::AssertionSuccess();
}

bool WaitForWindowGone(HWND window) {
    for (DWORD start = GetTickCount(); IsWindow(window); Sleep(20))
        if (GetTickCount() - start > 10000) return false;
    return true;
}

// The HKCU settings of the desktop app, removed before and after a test that sets them.
struct FreshSettings {
    FreshSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, WyRegistry::kDesktopKey); }
    ~FreshSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, WyRegistry::kDesktopKey); }
};

std::wstring KeepListPath() {
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    return std::wstring(folder) + L"\\Halvorn\\Sweepkit\\wytrace-keep.txt";
}

// The user's keep list for one test: the text given (none when empty), gone again after it.
struct KeepListFile {
    explicit KeepListFile(const std::string& text = "") {
        DeleteFileW(KeepListPath().c_str());
        if (!text.empty()) written = WyTest::WriteFileBytes(KeepListPath(), text);
    }
    ~KeepListFile() { DeleteFileW(KeepListPath().c_str()); }
    std::string Text() const {
        std::string text;
        WyTest::ReadFileBytes(KeepListPath(), &text);
        return text;
    }
    bool written = false;
};

// Stores the previous run's start as the engine does (seconds since 1970), and a file's last
// access, so that the recent-file guard holds the file back.
bool HoldBack(const std::wstring& path, long long* until) {
    const long long previous = _time64(nullptr) - 10;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Halvorn\\Sweepkit\\SystemOptimize", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const std::wstring text = std::to_wstring(previous);
    const bool stored = RegSetValueExW(key, L"TraceLastCleanStartTime", 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(text.c_str()),
                                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) ==
                        ERROR_SUCCESS;
    RegCloseKey(key);
    ULARGE_INTEGER ticks;
    ticks.QuadPart =
        static_cast<unsigned long long>(previous + 5) * 10000000ULL + 116444736000000000ULL;
    const FILETIME time = {ticks.LowPart, ticks.HighPart};
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    const bool touched = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, &time, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    *until = previous + 360;
    return stored && touched;
}

// "14:09": the minute a time falls in, rounded up, as the hosts say until when.
std::wstring ClockMinute(long long seconds) {
    seconds = (seconds + 59) / 60 * 60;
    __time64_t time = seconds;
    struct tm local = {};
    _localtime64_s(&local, &time);
    wchar_t out[16];
    swprintf(out, 16, L"%02d:%02d", local.tm_hour, local.tm_min);
    return out;
}

bool Has(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

}  // namespace

// The unticked file survives the clean, the others go, and a file beside the scanned folder
// is never touched; a "No" to the question removes nothing.
TEST(DesktopClean, RemovesWhatStaysTickedAfterTheQuestion) {
    FreshSettings settings;
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const std::wstring beside = fixture.dir / L"beside.tmp";
    ASSERT_TRUE(WyTest::WriteFileBytes(beside, "not in the scanned folder"));
    CDesktopApp app;
    ASSERT_TRUE(StartAndAnalyse(app, RulesArg(fixture)));
    EXPECT_EQ(app.StatusText(), L"Found 3 traces, 5.9 KB.");
    ASSERT_EQ(app.RowCount(), 3);
    const int plain = app.FindRow(L"\\plain.tmp");
    ASSERT_GE(plain, 0);
    EXPECT_EQ(app.RowText(plain, 1), L"1000 B");
    EXPECT_EQ(app.RowState(plain), kTicked);

    // Space on the selected row unticks it.
    ASSERT_TRUE(app.SelectRow(plain));
    app.Key(app.Control(kList), VK_SPACE);
    EXPECT_EQ(app.RowState(plain), kUnticked);

    app.Command(kClean);
    HWND question = app.WaitForDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_NE(CDesktopApp::DialogText(question).find(L"Remove the 2 selected traces?"),
              std::wstring::npos)
        << WyTest::ToUtf8(CDesktopApp::DialogText(question));
    EXPECT_NE(CDesktopApp::DialogText(question).find(L"2 files, 4.9 KB"), std::wstring::npos);
    CDesktopApp::Answer(question, IDNO);
    ASSERT_TRUE(app.WaitStatus(L"Nothing removed."));
    for (size_t i = 0; i < fixture.names.size(); ++i)
        EXPECT_TRUE(WyTest::FileExists(fixture.Path(i)));

    app.Command(kClean);
    question = app.WaitForDialog();
    ASSERT_NE(question, nullptr);
    CDesktopApp::Answer(question, IDYES);
    ASSERT_TRUE(app.WaitStatus(L"Freed ")) << WyTest::ToUtf8(app.StatusText());
    ASSERT_TRUE(app.WaitIdle());
    EXPECT_EQ(app.StatusText(), L"Freed 4.9 KB: 2 files removed, 1 kept.");
    EXPECT_TRUE(WyTest::FileExists(fixture.Path(0)));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(1)));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(2)));
    EXPECT_TRUE(WyTest::FileExists(beside));
    EXPECT_EQ(app.RowText(app.FindRow(L"\\plain.tmp"), 3), L"kept");
    EXPECT_EQ(app.RowText(app.FindRow(L"more.tmp"), 3), L"removed");
    const std::wstring result = app.Text(kResult);
    EXPECT_EQ(result.find(L"Freed 4.9 KB: 2 files removed, 1 kept.\r\n"), 0u)
        << WyTest::ToUtf8(result);
    const size_t kept = result.find(L"Kept:\r\n");
    ASSERT_NE(kept, std::wstring::npos) << WyTest::ToUtf8(result);
    EXPECT_NE(result.find(L"plain.tmp", kept), std::wstring::npos) << WyTest::ToUtf8(result);

    // The clean history lists what went.
    app.Command(kHistory);
    HWND history = app.WaitForDialog();
    ASSERT_NE(history, nullptr);
    EXPECT_GE(SendMessageW(GetDlgItem(history, kHistoryRows), LVM_GETITEMCOUNT, 0, 0), 2);
    CDesktopApp::Answer(history, IDCANCEL);
    ASSERT_TRUE(WaitForWindowGone(history));

    // A second clean needs a new analysis: it would otherwise act on what the user saw before.
    app.Command(kClean);
    question = app.WaitForDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_NE(CDesktopApp::DialogText(question).find(L"Press Analyse again"), std::wstring::npos);
    CDesktopApp::Answer(question, IDOK);
    EXPECT_TRUE(app.Close());
}

// A file another program holds open is left in place, and the window says so and why, in the
// console's words: the status, the trace's row and the result pane. The next analysis passes
// it over, and says so on its item's line.
TEST(DesktopClean, SaysWhatWasLeftInPlaceAndWhy) {
    FreshSettings settings;
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    CDesktopApp app;
    ASSERT_TRUE(StartAndAnalyse(app, RulesArg(fixture)));
    HANDLE held =
        CreateFileW(fixture.Path(2).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    app.Command(kClean);
    HWND question = app.WaitForDialog();
    ASSERT_NE(question, nullptr);
    CDesktopApp::Answer(question, IDYES);
    ASSERT_TRUE(app.WaitStatus(L"Freed "));
    ASSERT_TRUE(app.WaitIdle());
    CloseHandle(held);
    EXPECT_EQ(app.StatusText(), L"Freed 2.9 KB: 2 files removed, 1 left in place (in use).");
    EXPECT_EQ(app.RowText(app.FindRow(L"more.tmp"), 3), L"left in place: in use");
    const std::wstring result = app.Text(kResult);
    EXPECT_NE(result.find(L"Left in place:\r\n"), std::wstring::npos) << WyTest::ToUtf8(result);
    EXPECT_NE(result.find(L"it's & more.tmp  [left in place: in use]"), std::wstring::npos)
        << WyTest::ToUtf8(result);
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(0)));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(1)));
    EXPECT_TRUE(WyTest::FileExists(fixture.Path(2)));

    app.Command(kAnalyse);
    ASSERT_TRUE(app.WaitIdle());
    EXPECT_EQ(app.StatusText(), L"Found 0 traces, 0 B.");
    EXPECT_TRUE(Has(app.Text(kResult), L"  Scratch \"files\": nothing; 1 passed over because an "
                                       L"earlier clean could not remove it (wytrace skipped)\r\n"))
        << WyTest::ToUtf8(app.Text(kResult));
    EXPECT_TRUE(app.Close());
}

// The filter box narrows the list to the traces whose path holds its text (or matches its
// wildcard), paths sort as Explorer sorts names, a header sorts and sorts back, and a clean
// under a filter says how many of the traces it would remove the filter hides.
TEST(DesktopList, FiltersSortsAndSaysWhatTheFilterHides) {
    FreshSettings settings;
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok && fixture.AddFile(L"d10.tmp", 10) && fixture.AddFile(L"d2.tmp", 20));
    CDesktopApp app;
    ASSERT_TRUE(StartAndAnalyse(app, RulesArg(fixture)));
    EXPECT_LT(app.FindRow(L"\\d2.tmp"), app.FindRow(L"\\d10.tmp"));
    const struct {
        const wchar_t* filter;
        int rows;
    } filters[] = {{L"MORE", 1}, {L"*\\plain.tmp", 1}, {L"*.TMP", 5}, {L"nowhere", 0}, {L"", 5}};
    for (const auto& row : filters) {
        app.SetText(kFilter, row.filter);
        EXPECT_EQ(app.RowCount(), row.rows) << WyTest::ToUtf8(row.filter);
    }
    ASSERT_TRUE(app.ClickHeader(1));  // Size, smallest first
    EXPECT_EQ(app.RowText(0, 1), L"10 B");
    ASSERT_TRUE(app.ClickHeader(1));
    EXPECT_EQ(app.RowText(0, 1), L"2.9 KB");

    app.SetText(kFilter, L"more");
    app.Command(kClean);
    HWND question = app.WaitForDialog();
    ASSERT_NE(question, nullptr);
    const std::wstring text = CDesktopApp::DialogText(question);
    EXPECT_NE(text.find(L"Remove the 5 selected traces?"), std::wstring::npos)
        << WyTest::ToUtf8(text);
    EXPECT_NE(text.find(L"4 of them are hidden by the filter."), std::wstring::npos)
        << WyTest::ToUtf8(text);
    CDesktopApp::Answer(question, IDNO);
    ASSERT_TRUE(app.WaitStatus(L"Nothing removed."));
    for (size_t i = 0; i < fixture.names.size(); ++i)
        EXPECT_TRUE(WyTest::FileExists(fixture.Path(i)));
    EXPECT_TRUE(app.Close());
}

// A clean of registry values says they can be written back; Undo registry clean names them,
// and on a yes writes each back. A value beside the scanned key is never touched.
TEST(DesktopUndo, CleanThenUndoWritesTheRegistryValuesBack) {
    FreshSettings settings;
    WyTest::ScratchKey key(L"desktopundo"), beside(L"desktopbeside");
    WyTest::TempDir dir(L"desktopundo");
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, key.subKey(), L"Typed", L"C:\\secret"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, key.subKey(), L"Last", L"D:\\other"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, beside.subKey(), L"Typed", L"mine"));
    const std::string atom = "<atom type=\"reg\" path=\"" + WyTest::ToUtf8(key.fullPath()) + "\"/>";
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"rules.xml",
                                       WyTest::Rules(WyTest::Item("regs", atom, true, "Typed"))));
    CDesktopApp app;
    ASSERT_TRUE(StartAndAnalyse(app, L"--rules \"" + (dir / L"rules.xml") + L"\""));
    EXPECT_EQ(app.RowCount(), 2);
    app.Command(kClean);
    HWND question = app.WaitForDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_NE(CDesktopApp::DialogText(question).find(L"2 registry values"), std::wstring::npos)
        << WyTest::ToUtf8(CDesktopApp::DialogText(question));
    CDesktopApp::Answer(question, IDYES);
    ASSERT_TRUE(app.WaitStatus(L"Freed "));
    ASSERT_TRUE(app.WaitIdle());
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, key.subKey(), L"Typed"));
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, key.subKey(), L"Last"));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, beside.subKey(), L"Typed"));
    EXPECT_NE(app.Text(kResult).find(L"Undo registry clean"), std::wstring::npos)
        << WyTest::ToUtf8(app.Text(kResult));

    app.Command(kUndoRegistry);
    question = app.WaitForDialog();
    ASSERT_NE(question, nullptr);
    const std::wstring asked = CDesktopApp::DialogText(question);
    EXPECT_NE(asked.find(L"removed 2 values"), std::wstring::npos) << WyTest::ToUtf8(asked);
    EXPECT_NE(asked.find(key.fullPath() + L" : Typed"), std::wstring::npos)
        << WyTest::ToUtf8(asked);
    CDesktopApp::Answer(question, IDYES);
    ASSERT_TRUE(app.WaitStatus(L"Undo registry clean: 2 restored, 0 left, 0 failed."))
        << WyTest::ToUtf8(app.StatusText());
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, key.subKey(), L"Typed"));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, key.subKey(), L"Last"));
    EXPECT_TRUE(app.Close());
}

// Stop ends a long analysis at once, as the console's Ctrl+C does, and what it found is not
// offered for a clean.
TEST(DesktopStop, EndsALongAnalysis) {
    FreshSettings settings;
    WyTest::TempDir dir(L"stop");
    const std::wstring tree = dir / L"tree";
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 20; ++file)
            ASSERT_TRUE(WyTest::WriteFileBytes(
                tree + L"\\d" + std::to_wstring(folder) + L"\\f" + std::to_wstring(file) + L".tmp",
                "x"));
    const int items = 300;
    std::string nodes;
    for (int i = 0; i < items; ++i)
        nodes += WyTest::Item("walk" + std::to_string(i), WyTest::FileAtom(tree), true);
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"rules.xml", WyTest::Rules(nodes)));

    CDesktopApp app;
    ASSERT_TRUE(app.Start(L"--rules \"" + (dir / L"rules.xml") + L"\""));
    app.Command(kAnalyse);
    // Under way: the third item or a later one begun.
    size_t begun = 0;
    for (DWORD start = GetTickCount(); begun < 3 && GetTickCount() - start < 60000; Sleep(10)) {
        const std::wstring status = app.StatusText();
        const size_t open = status.find(L" (");
        if (status.compare(0, 14, L"Analysing walk") == 0 && open != std::wstring::npos)
            begun = std::wcstoul(status.c_str() + open + 2, nullptr, 10);
    }
    ASSERT_GE(begun, 3u) << WyTest::ToUtf8(app.StatusText());
    app.Command(kStop);
    ASSERT_TRUE(app.WaitIdle(30000));
    const std::wstring status = app.StatusText();
    EXPECT_NE(status.find(L"(stopped before the end)"), std::wstring::npos)
        << WyTest::ToUtf8(status);
    // Fewer traces than the 300 items hold.
    const size_t found = std::wcstoul(status.c_str() + 6, nullptr, 10);
    EXPECT_LT(found, static_cast<size_t>(items) * 400) << WyTest::ToUtf8(status);

    app.Command(kClean);
    HWND refusal = app.WaitForDialog();
    ASSERT_NE(refusal, nullptr);
    EXPECT_NE(CDesktopApp::DialogText(refusal).find(L"Press Analyse first"), std::wstring::npos);
    CDesktopApp::Answer(refusal, IDOK);
    EXPECT_TRUE(WyTest::FileExists(tree + L"\\d0\\f0.tmp"));
    EXPECT_TRUE(app.Close());
}

// "Always keep" writes the user's keep list, every other line of it kept; the app leaves the
// trace unticked at once, and a clean by wytrace.exe leaves it in place too.
TEST(DesktopKeepList, AlwaysKeepHoldsForTheConsoleToo) {
    FreshSettings settings;
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const KeepListFile list("# kept by hand\r\nnot a rule\r\n");
    ASSERT_TRUE(list.written);
    const std::wstring rule = L"files:" + fixture.Path(0);
    {
        CDesktopApp app;
        ASSERT_TRUE(StartAndAnalyse(app, RulesArg(fixture)));
        const int plain = app.FindRow(L"\\plain.tmp");
        ASSERT_GE(plain, 0);
        ASSERT_TRUE(app.SelectRow(plain));
        app.Command(kAlwaysKeep);
        EXPECT_EQ(app.StatusText(), L"Kept from now on: " + rule);
        EXPECT_EQ(app.RowState(plain), kKept);
        EXPECT_EQ(app.RowText(plain, 3), L"kept");
        // A kept trace cannot be ticked again by mistake.
        app.Key(app.Control(kList), VK_SPACE);
        EXPECT_EQ(app.RowState(plain), kKept);
        EXPECT_TRUE(app.Close());
    }
    EXPECT_EQ(list.Text(), "# kept by hand\r\nnot a rule\r\n" + WyTest::ToUtf8(rule) + "\r\n");
    WyTest::ProcessResult listed =
        WyTest::RunProcess(L"\"" + WyHostTest::HostExe() + L"\" keep list");
    EXPECT_NE(listed.output.find(WyTest::ToUtf8(rule)), std::string::npos) << listed.output;

    WyTest::ProcessResult clean = fixture.Run(L"clean --yes");
    WyTest::RunProcess(L"\"" + WyHostTest::HostExe() + L"\" keep remove \"" + rule + L"\"");
    EXPECT_EQ(clean.exitCode, 0u) << clean.output;
    EXPECT_NE(clean.output.find("2 files removed, 1 kept"), std::string::npos) << clean.output;
    EXPECT_TRUE(WyTest::FileExists(fixture.Path(0)));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(1)));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(2)));
}

// Rules the engine refuses: the window says which file and where it is wrong, and offers no
// analysis or clean.
TEST(DesktopRules, RefusedRulesAreNamedAndNothingRuns) {
    FreshSettings settings;
    WyTest::TempDir dir(L"badrules");
    const std::wstring rules = dir / L"rules.xml";
    // An item without its required "recommend".
    ASSERT_TRUE(WyTest::WriteFileBytes(
        rules, WyTest::Rules("<node name=\"broken\" type=\"item\"><title>Broken</title>"
                             "<iconurl>i</iconurl>" +
                             WyTest::FileAtom(dir.path()) + "</node>")));
    CDesktopApp app;
    ASSERT_TRUE(app.Start(L"--rules \"" + rules + L"\""));
    const std::wstring status = app.StatusText();
    EXPECT_EQ(status.find(L"The rules " + rules + L" could not be loaded"), 0u)
        << WyTest::ToUtf8(status);
    EXPECT_NE(app.Text(kResult).find(L"line "), std::wstring::npos)
        << WyTest::ToUtf8(app.Text(kResult));
    EXPECT_FALSE(IsWindowEnabled(app.Control(kAnalyse)));
    EXPECT_FALSE(IsWindowEnabled(app.Control(kClean)));
    app.Command(kAnalyse);
    EXPECT_EQ(app.StatusText(), status);
    EXPECT_TRUE(app.Close());
}

// The keyboard alone: Tab goes from pane to pane in order, F5 analyses, Space unticks the
// focused trace.
TEST(DesktopKeyboard, TabMovesThroughThePanesAndF5Analyses) {
    FreshSettings settings;
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    CDesktopApp app;
    ASSERT_TRUE(app.Start(RulesArg(fixture)));
    ASSERT_TRUE(app.WaitFocus(app.Control(kTree)));
    app.Type(VK_F5);
    ASSERT_TRUE(app.WaitStatus(L"Found 3 traces")) << WyTest::ToUtf8(app.StatusText());
    ASSERT_TRUE(app.WaitIdle());
    for (int next : {kFilter, kList, kResult, kAnalyse, kClean}) {
        app.Type(VK_TAB);
        EXPECT_TRUE(app.WaitFocus(app.Control(next))) << "Tab to " << next;
    }
    app.Type(VK_TAB);  // Stop is disabled between passes: round to the tree
    EXPECT_TRUE(app.WaitFocus(app.Control(kTree)));
    app.Type(VK_F6);  // the next pane
    app.Type(VK_F6);
    ASSERT_TRUE(app.WaitFocus(app.Control(kList)));
    ASSERT_TRUE(app.SelectRow(0));
    app.Type(VK_SPACE);
    for (DWORD start = GetTickCount();
         app.RowState(0) != kUnticked && GetTickCount() - start < 5000;)
        Sleep(20);
    EXPECT_EQ(app.RowState(0), kUnticked);
    EXPECT_TRUE(app.Close());
}

// Unticking an item in the tree (Space) and the window's size are remembered for the next
// start; an analysis with nothing ticked looks at nothing.
TEST(DesktopSettings, TicksAndSizeAreRememberedPerUser) {
    FreshSettings settings;
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    {
        CDesktopApp app;
        ASSERT_TRUE(app.Start(RulesArg(fixture)));
        ASSERT_TRUE(app.SelectTreeItem(L"Scratch"));
        app.Key(app.Control(kTree), VK_SPACE);
        SetWindowPos(app.Window(), nullptr, 40, 30, 900, 610, SWP_NOZORDER);
        EXPECT_TRUE(app.Close());
    }
    CDesktopApp app;
    ASSERT_TRUE(StartAndAnalyse(app, RulesArg(fixture)));
    RECT box = {};
    GetWindowRect(app.Window(), &box);
    EXPECT_EQ(box.right - box.left, 900);
    EXPECT_EQ(box.bottom - box.top, 610);
    EXPECT_EQ(app.StatusText(), L"Tick at least one item to analyse.");
    EXPECT_EQ(app.RowCount(), 0);
    EXPECT_TRUE(app.Close());
    for (size_t i = 0; i < fixture.names.size(); ++i)
        EXPECT_TRUE(WyTest::FileExists(fixture.Path(i)));
}

// "Always keep the site" on a browser's history trace writes site:*.HOST to the keep list, with
// the list's other lines as they were, and keeps that site's traces at once; the clean that
// follows empties the rest of the history and leaves the kept site's rows in the database.
TEST(DesktopKeepList, AlwaysKeepASiteLeavesItInTheBrowsersHistory) {
    FreshSettings settings;
    const KeepListFile list("# my banks\r\n");
    WyTest::TempDir dir(L"desktopsite");
    const std::wstring userData = dir / L"Google\\Chrome\\User Data";
    ASSERT_TRUE(BrowserKit::MakeChromiumUserData(userData, {L"Default"}));
    const std::string atom =
        "<atom type=\"chromium\" path=\"" + WyTest::ToUtf8(userData) + "\" data=\"history\"/>";
    ASSERT_TRUE(WyTest::WriteFileBytes(
        dir / L"rules.xml", WyTest::Rules(WyTest::Item("chromehistory", atom, true, "History"))));
    const std::wstring history = userData + L"\\Default\\History";
    const char* const bankRows = "SELECT count(*) FROM urls WHERE url LIKE '%online.mybank.com%'";
    const char* const otherRows =
        "SELECT count(*) FROM urls WHERE url NOT LIKE '%online.mybank.com%'";
    ASSERT_GT(SqliteTest::Scalar(history, otherRows), 0);
    ASSERT_EQ(SqliteTest::Scalar(history, bankRows), 1);

    CDesktopApp app;
    ASSERT_TRUE(StartAndAnalyse(app, L"--rules \"" + (dir / L"rules.xml") + L"\""));
    const int bank = app.FindRow(L"| history | https://online.mybank.com  (1 page, 2 visits)");
    ASSERT_GE(bank, 0) << WyTest::ToUtf8(app.RowText(0, 0));
    ASSERT_TRUE(app.SelectRow(bank));
    app.Command(kKeepSite);
    EXPECT_EQ(app.StatusText(), L"Kept from now on: site:*.online.mybank.com");
    EXPECT_EQ(app.RowState(bank), kKept);
    EXPECT_EQ(list.Text(), "# my banks\r\nsite:*.online.mybank.com\r\n");

    app.Command(kClean);
    HWND question = app.WaitForDialog();
    ASSERT_NE(question, nullptr);
    CDesktopApp::Answer(question, IDYES);
    ASSERT_TRUE(app.WaitStatus(L"Freed "));
    ASSERT_TRUE(app.WaitIdle());
    EXPECT_TRUE(Has(app.StatusText(), L"1 kept")) << WyTest::ToUtf8(app.StatusText());
    EXPECT_TRUE(app.Close());
    EXPECT_EQ(SqliteTest::Scalar(history, bankRows), 1);
    EXPECT_EQ(SqliteTest::Scalar(history, otherRows), 0);
}

// Settings shows the warnings the console gives of the keep list (a line that is no rule, a rule
// naming no item of these rules) and keeps them up to date as rules are added; OK writes the
// rule added with every other line of the list as it was.
TEST(DesktopKeepList, SettingsSaysWhichLinesKeepNothing) {
    FreshSettings settings;
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const KeepListFile list("# mine\r\nnot a rule\r\nnosuch:*x*\r\nfiles:*keep*\r\n");
    ASSERT_TRUE(list.written);
    CDesktopApp app;
    ASSERT_TRUE(app.Start(RulesArg(fixture)));
    app.Command(kSettings);
    HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    auto warnings = [dialog] {
        wchar_t text[4096] = {};
        GetDlgItemTextW(dialog, kKeepWarnings, text, 4096);
        return std::wstring(text);
    };
    const std::wstring shown = warnings();
    EXPECT_TRUE(Has(shown, L"Keep list line 2: a keep rule is ITEM:INDEX or ITEM:GLOB, not not a "
                           L"rule; it keeps nothing"))
        << WyTest::ToUtf8(shown);
    EXPECT_TRUE(Has(shown, L"Keep list line 3: no item of the rules is named nosuch (nosuch:*x*); "
                           L"it keeps nothing"))
        << WyTest::ToUtf8(shown);
    EXPECT_FALSE(Has(shown, L"line 4")) << WyTest::ToUtf8(shown);

    SendMessageW(GetDlgItem(dialog, kKeepText), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(L"other:*y*"));
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kKeepAdd, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kKeepAdd)));
    EXPECT_TRUE(
        Has(warnings(), L"Keep list line 5: no item of the rules is named other (other:*y*)"))
        << WyTest::ToUtf8(warnings());
    CDesktopApp::Answer(dialog, IDOK);
    ASSERT_TRUE(WaitForWindowGone(dialog));
    EXPECT_EQ(list.Text(), "# mine\r\nnot a rule\r\nnosuch:*x*\r\nfiles:*keep*\r\nother:*y*\r\n");
    EXPECT_TRUE(app.Close());
}

// What an analysis did not offer is said on the item's line of the result pane and in its label
// in the tree, in the console's words: a file used around the previous run held back, a folder
// no rule may walk left out, a database another program holds in use, an item whose program is
// not on this machine set aside (and not taken for one ticked since). A running program the
// rules name for an item is said before the analysis and in the clean's question. The clean
// removes what was offered and ticked; the held-back file, a file beside the scanned folder and
// the held database stay.
TEST(DesktopNotes, EachItemSaysWhatItsAnalysisDidNotOffer) {
    FreshSettings settings;
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const std::wstring beside = fixture.dir / L"beside.tmp";
    ASSERT_TRUE(WyTest::WriteFileBytes(beside, "not in the scanned folder"));
    const std::wstring db = fixture.dir / L"History";
    ASSERT_EQ(SqliteTest::Exec(db, "CREATE TABLE urls(u TEXT); INSERT INTO urls VALUES('a');"),
              SQLITE_OK);
    ASSERT_TRUE(WyHostTest::AgeAccessTime(db));
    const std::string process = WyTest::Attr("process", WyHostTest::OwnImage());
    const std::string nodes =
        "<node name=\"files\" type=\"item\" recommend=\"true\" " + process +
        "><title>Files</title><iconurl>i</iconurl>" + WyTest::FileAtom(fixture.files) + "</node>" +
        WyTest::Item("windows", WyTest::FileAtom(L"C:\\windows"), true, "Windows") +
        WyTest::Item("browser",
                     "<atom type=\"sqlite\" path=\"" + WyTest::ToUtf8(fixture.dir.path()) +
                         "\" filename=\"History\" level=\"1\" tablename=\"urls\"/>",
                     true, "Browser history") +
        WyTest::Item("gone", WyTest::FileAtom(fixture.files), true, "Gone",
                     "<detect type=\"file\" path=\"C:\\nowhere\\gone.exe\"/>");
    const std::wstring rules = fixture.dir / L"notes.xml";
    ASSERT_TRUE(WyTest::WriteFileBytes(rules, WyTest::Rules(WyTest::Group("g", nodes))));
    long long until = 0;
    ASSERT_TRUE(HoldBack(fixture.Path(0), &until));
    SqliteTest::LockHolder browser(db, "BEGIN EXCLUSIVE");
    ASSERT_TRUE(browser.WaitHeld());

    CDesktopApp app;
    ASSERT_TRUE(StartAndAnalyse(app, L"--rules \"" + rules + L"\""));
    const std::wstring running =
        WyHostTest::OwnImage(true) + L" is running: close it to clean Files";
    const std::wstring result = app.Text(kResult);
    EXPECT_EQ(result.find(running + L"\r\n"), 0u) << WyTest::ToUtf8(result);
    for (const std::wstring& line : std::vector<std::wstring>{
             L"Files used around the previous run", L"\r\nFound 3 traces, 4.9 KB.\r\n",
             L"  Files: 2 files, 4.9 KB; 1 held back until " + ClockMinute(until) + L"\r\n",
             L"  Windows: nothing; left out: its folder is C:\\windows\r\n",
             L"  Browser history: nothing; in use by another program (close it to clean)\r\n",
             L"Not offered, their programs are not on this machine: Gone.\r\n"})
        EXPECT_TRUE(Has(result, line)) << WyTest::ToUtf8(line) << "\n" << WyTest::ToUtf8(result);
    EXPECT_TRUE(app.SelectTreeItem(L"Browser history  (nothing found; in use by another program"));
    EXPECT_TRUE(app.SelectTreeItem(L"Files  (2 files, 4.9 KB; 1 held back until "));
    EXPECT_TRUE(app.SelectTreeItem(L"Gone  (not on this machine)"));

    app.Command(kClean);
    HWND question = app.WaitForDialog();
    ASSERT_NE(question, nullptr);
    const std::wstring asked = CDesktopApp::DialogText(question);
    EXPECT_TRUE(Has(asked, running + L".")) << WyTest::ToUtf8(asked);
    EXPECT_FALSE(Has(asked, L"not cleaned")) << WyTest::ToUtf8(asked);
    CDesktopApp::Answer(question, IDYES);
    ASSERT_TRUE(app.WaitStatus(L"Freed "));
    ASSERT_TRUE(app.WaitIdle());
    EXPECT_TRUE(app.Close());
    browser.Release();
    EXPECT_TRUE(WyTest::FileExists(fixture.Path(0)));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(1)));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(2)));
    EXPECT_TRUE(WyTest::FileExists(beside));
    EXPECT_EQ(SqliteTest::Scalar(db, "SELECT count(*) FROM urls"), 1);
}

// One scan or clean of the user at a time: while another program's clean holds the lock, an
// analysis and a clean say so and wait; Stop gives up the wait with nothing analysed or
// removed, and once the other clean ends the waiting pass runs. Nothing is removed while the
// other holds the lock, and never the file beside the scanned folder.
TEST(DesktopRunLock, AnAnalysisOrACleanWaitsForAnotherProgramsClean) {
    FreshSettings settings;
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const std::wstring beside = fixture.dir / L"beside.tmp";
    ASSERT_TRUE(WyTest::WriteFileBytes(beside, "not in the scanned folder"));
    CDesktopApp app;
    ASSERT_TRUE(app.Start(RulesArg(fixture)));
    const std::wstring waiting = L"Another clean is running; waiting.";
    {
        WyHostTest::RunLockHolder other(true);
        ASSERT_TRUE(other.held);
        app.Command(kAnalyse);
        ASSERT_TRUE(app.WaitStatus(waiting)) << WyTest::ToUtf8(app.StatusText());
        EXPECT_TRUE(IsWindowEnabled(app.Control(kStop)));
        EXPECT_FALSE(IsWindowEnabled(app.Control(kAnalyse)));
        app.Command(kStop);
        EXPECT_EQ(app.StatusText(), L"Stopped while waiting; nothing was analysed or removed.");
        EXPECT_EQ(app.RowCount(), 0);
        app.Command(kAnalyse);
        ASSERT_TRUE(app.WaitStatus(waiting));
    }
    ASSERT_TRUE(app.WaitStatus(L"Found 3 traces")) << WyTest::ToUtf8(app.StatusText());
    ASSERT_TRUE(app.WaitIdle());
    {
        WyHostTest::RunLockHolder other(true);
        ASSERT_TRUE(other.held);
        app.Command(kClean);
        HWND question = app.WaitForDialog();
        ASSERT_NE(question, nullptr);
        CDesktopApp::Answer(question, IDYES);
        ASSERT_TRUE(app.WaitStatus(waiting)) << WyTest::ToUtf8(app.StatusText());
        Sleep(1000);
        EXPECT_TRUE(fixture.AllThere()) << "the clean did not wait";
    }
    ASSERT_TRUE(app.WaitStatus(L"Freed ")) << WyTest::ToUtf8(app.StatusText());
    ASSERT_TRUE(app.WaitIdle());
    EXPECT_TRUE(app.Close());
    for (size_t i = 0; i < fixture.names.size(); ++i)
        EXPECT_FALSE(WyTest::FileExists(fixture.Path(i)));
    EXPECT_TRUE(WyTest::FileExists(beside));
}
