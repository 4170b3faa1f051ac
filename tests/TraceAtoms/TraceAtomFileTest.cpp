// TraceAtomFileTest.cpp: the "file" atom's walk on real folders: rule attributes, depth, name
// lists, protected names, the expansion's result, filters, links, and the recent-file guard.
#include <windows.h>
#include <time.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "UniqueHandle.h"
#include "TraceAtoms/TraceFilter.h"
#include "TraceMgr/LastCleanTime.h"
#include "FileAtomFixture.h"
#include "support/UnixLinks.h"
#include "support/UnixShell.h"

namespace {

using namespace WyTest;

TEST_F(FileAtomTest, ParseReadsPathNamesAndLevel) {
    struct Case {
        std::string attributes;
        BOOL ok;
        DWORD level;
    } const cases[] = {
        {"path=\"C:\\x\"", TRUE, 0xFFFFFFFF},
        {"path=\"C:\\x\" level=\"\"", TRUE, 0xFFFFFFFF},
        {"path=\"C:\\x\" level=\"-1\"", TRUE, 0xFFFFFFFF},
        {"path=\"C:\\x\" level=\"0\"", TRUE, 0},
        {"path=\"C:\\x\" level=\"2\"", TRUE, 2},
        {"path=\"C:\\x\" level=\"3rd\"", TRUE, 3},
        {"path=\"C:\\x\" level=\"-2\"", TRUE, 0xFFFFFFFE},
        {"path=\"C:\\x\" level=\"deep\"", FALSE, 0},
        {"path=\"\"", FALSE, 0},
        {"filename=\"a.txt\"", FALSE, 0},
    };
    for (const Case& c : cases) {
        TestFileAtom atom;
        EXPECT_EQ(ParseAtom(atom, c.attributes), c.ok) << c.attributes;
        if (c.ok) {
            EXPECT_EQ(atom.m_nLevel, c.level) << c.attributes;
        }
    }
}

TEST_F(FileAtomTest, LevelLimitsHowDeepTheWalkGoes) {
    Make(L"a.txt");
    Make(L"s1\\b.txt");
    Make(L"s1\\s2\\c.txt");
    const std::string path = Attr("path", Root());
    EXPECT_EQ(ScanRelative(path + "level=\"0\""), Names{});
    EXPECT_EQ(ScanRelative(path + "level=\"1\""), (Names{L"a.txt"}));
    EXPECT_EQ(ScanRelative(path + "level=\"2\""), (Names{L"a.txt", L"s1\\b.txt"}));
    EXPECT_EQ(ScanRelative(path + "level=\"-1\""),
              (Names{L"a.txt", L"s1\\b.txt", L"s1\\s2\\c.txt"}));
    EXPECT_EQ(ScanRelative(path), (Names{L"a.txt", L"s1\\b.txt", L"s1\\s2\\c.txt"}));
}

// No limit is no limit: a file 265 folders down (beyond MAX_PATH) is found and deleted.
TEST_F(FileAtomTest, UnlimitedLevelWalksAsDeepAsTheFileSystemGoes) {
    std::wstring relative;
    for (int depth = 0; depth < 265; ++depth) {
        relative += L"d";
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + (m_dir / relative)).c_str(), nullptr)) << depth;
        relative += L"\\";
    }
    relative += L"deep.txt";
    ASSERT_TRUE(WriteFileBytes(L"\\\\?\\" + (m_dir / relative), "deep"));
    TestFileAtom atom;
    EXPECT_EQ(ScanRelative(atom, Attr("path", Root()) + "level=\"-1\""), (Names{relative}));
    ASSERT_TRUE(atom.Clean(Totals(atom)));
    EXPECT_FALSE(FileExists(L"\\\\?\\" + (m_dir / relative)));
}

TEST_F(FileAtomTest, FileNameListNamesFilesWithoutListing) {
    Make(L"a.txt");
    Make(L"other.txt");
    Make(L"s1\\b.txt");
    const std::string path = Attr("path", Root());
    EXPECT_EQ(ScanRelative(path + "filename=\"a.txt|missing.txt\""), (Names{L"a.txt"}));
    EXPECT_EQ(ScanRelative(path + "filename=\"||a.txt||s1\\b.txt|\" level=\"1\""),
              (Names{L"a.txt", L"s1\\b.txt"}));
}

TEST_F(FileAtomTest, DesktopIniIsNeverOffered) {
    // Whatever the case: the file system finds "desktop.ini" by any of them.
    Make(L"desktop.ini");
    Make(L"old desktop.ini");
    Make(L"s1\\Desktop.ini");
    Make(L"s2\\DESKTOP.INI");
    Make(L"s3\\Old DeskTop.Ini");
    Make(L"top.ini");
    EXPECT_EQ(ScanRelative(Attr("path", Root())), (Names{L"top.ini"}));
    EXPECT_EQ(ScanRelative(Attr("path", Root()) + "filename=\"s2\\DESKTOP.INI|top.ini\""),
              (Names{L"top.ini"}));
}

TEST_F(FileAtomTest, SingleFilePathGivesOneFilledTrace) {
    Make(L"s1\\single.log", "12345");
    Make(L"s1\\sibling.log");
    const std::wstring file = m_dir / L"s1\\single.log";
    TestFileAtom atom;
    EXPECT_EQ(ScanRelative(atom, Attr("path", file) + "level=\"1\""), (Names{L"s1\\single.log"}));
    ASSERT_EQ(atom.m_vecTrace.size(), 1u);
    CTraceData& trace = *atom.m_vecTrace[0];
    EXPECT_EQ(trace.m_nType, TRACE_FILE);
    EXPECT_EQ(trace.m_mapString[L"dirpath"], m_dir / L"s1");
    EXPECT_EQ(trace.m_mapString[L"filename"], L"single.log");
    EXPECT_EQ(trace.m_mapNumber[L"filecount"], 1u);
    EXPECT_EQ(trace.m_mapNumber[L"filesize"], 5u);  // asked for, the listing gave none
    EXPECT_EQ(atom.m_strExpandPath, file);

    EXPECT_EQ(ScanRelative(Attr("path", file) + "level=\"0\""), Names{});
}

TEST_F(FileAtomTest, ScanResultFollowsTheExpansion) {
    Make(L"a.txt");
    TestFileAtom broken;
    ASSERT_TRUE(ParseAtom(broken, "path=\"<?(csidl)csidl_history>\""));
    broken.m_pCallBack = &m_callBack;
    EXPECT_FALSE(broken.Scan());  // the macro cannot be expanded
    EXPECT_TRUE(broken.m_vecTrace.empty());

    TestFileAtom missing;
    ASSERT_TRUE(ParseAtom(missing, Attr("path", m_dir / L"none")));
    missing.m_pCallBack = &m_callBack;
    EXPECT_TRUE(missing.Scan());
    EXPECT_TRUE(missing.m_vecTrace.empty());

    TestFileAtom stopped;
    ASSERT_TRUE(ParseAtom(stopped, Attr("path", Root())));
    m_callBack.m_bStopped = TRUE;
    stopped.m_pCallBack = &m_callBack;
    EXPECT_TRUE(stopped.Scan());
    EXPECT_TRUE(stopped.m_vecTrace.empty());
}

TEST_F(FileAtomTest, FilepathFilterSeesTheFolderWithBackslash) {
    Make(L"a.txt");
    Make(L"s1\\b.txt");
    Make(L"s1\\s2\\c.txt");
    const std::wstring folderFilter = WyTest::UniqueName(L"folder");
    const std::wstring fileFilter = WyTest::UniqueName(L"fullpath");
    const std::string filters =
        "<filters><filter name=\"" + ToUtf8(folderFilter) +
        "\" column=\"filepath\" relation=\"is\" value=\"" + ToUtf8(m_dir / L"S1\\") +
        "\" action=\"include\"/><filter name=\"" + ToUtf8(fileFilter) +
        "\" column=\"filepath\" relation=\"is\" value=\"" + ToUtf8(m_dir / L"a.txt") +
        "\" action=\"include\"/></filters>";
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(filters.c_str()), tinyxml2::XML_SUCCESS);
    ASSERT_TRUE(LoadFilters(doc.FirstChildElement("filters")));

    const std::string path = Attr("path", Root());
    EXPECT_EQ(ScanRelative(path + Attr("filter", folderFilter)), (Names{L"s1\\b.txt"}));
    EXPECT_EQ(ScanRelative(path + Attr("filter", fileFilter)), Names{});
}

TEST_F(FileAtomTest, LinksAreNotFollowed) {
    Make(L"real\\x.txt", "xyz");
    UnixLinks links;
    links.Add(m_dir / L"linkdir", L"real", true);
    links.Add(m_dir / L"real\\loop", L"..", true);
    links.Add(m_dir / L"flink", L"real/x.txt", true);
    ASSERT_TRUE(links.Make());
    ASSERT_EQ(GetFileAttributesW((m_dir / L"linkdir").c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));

    TestFileAtom atom;
    // The folder link and the link back to the root are not walked: x.txt comes once, and the
    // file link comes under its own path (Wine shows a link to a file as a plain file).
    EXPECT_EQ(ScanRelative(atom, Attr("path", Root())), (Names{L"flink", L"real\\x.txt"}));
    EXPECT_EQ(atom.m_vecTrace.size(), 2u);
}

// Sets a file's last-access time to now + offsetSeconds.
void SetAccessTime(const std::wstring& path, long long offsetSeconds) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    ticks.QuadPart += offsetSeconds * 10000000LL;
    FILETIME when;
    when.dwLowDateTime = ticks.LowPart;
    when.dwHighDateTime = ticks.HighPart;
    UniqueFile file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    ASSERT_TRUE(SetFileTime(file.get(), nullptr, &when, nullptr));
}

const char kZoneChildVariable[] = "WY_GUARD_ZONE_CHILD";
TEST_F(FileAtomTest, RecentFileGuardComparesInUtc) {
    Make(L"now.txt");
    Make(L"minutes_ago.txt");
    Make(L"hour_ago.txt");
    Make(L"hour_ahead.txt");
    SetAccessTime(m_dir / L"now.txt", 0);
    SetAccessTime(m_dir / L"minutes_ago.txt", -4 * 60);
    SetAccessTime(m_dir / L"hour_ago.txt", -3600);
    SetAccessTime(m_dir / L"hour_ahead.txt", 3600);

    const std::string path = Attr("path", Root());
    g_llTraceLastCleanTime = _time64(nullptr);
    g_dTraceHoursSinceLastClean = 0.05;  // a clean ran three minutes ago
    EXPECT_EQ(ScanRelative(path), (Names{L"hour_ago.txt", L"hour_ahead.txt"}));
    g_dTraceHoursSinceLastClean = 0.5;
    EXPECT_EQ(ScanRelative(path).size(), 4u);

    char child[8] = {};
    if (GetEnvironmentVariableA(kZoneChildVariable, child, sizeof(child))) {
        TIME_ZONE_INFORMATION zone;
        GetTimeZoneInformation(&zone);
        EXPECT_NE(zone.Bias, 0) << "the child did not get its time zone";
        return;
    }
    // The same checks in processes whose local time is far from UTC.
    wchar_t exe[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::string unixExe = WyTest::UnixPathOf(exe);
    ASSERT_FALSE(unixExe.empty());
    for (const char* zone : {"XST-5:30", "YST+7"}) {
        int status = -1;
        const std::string script = std::string(kZoneChildVariable) + "=1 TZ=" + zone + " wine " +
                                   WyTest::ShellQuote(unixExe) +
                                   " --gtest_filter=FileAtomTest.RecentFileGuardComparesInUtc"
                                   " >/dev/null 2>&1";
        ASSERT_TRUE(WyTest::RunUnixShell(script, &status, 120000)) << zone;
        EXPECT_EQ(status, 0) << "in zone " << zone;
    }
}

}  // namespace
