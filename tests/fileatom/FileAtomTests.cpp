// FileAtomTests.cpp: the "file" atom on real folders: depth, name lists, protected names,
// filters, links, the recent-file guard, deletion (long, read-only, locked, URL-cache index),
// the skip list, and the history-clearing step of the item "iehistory".
#include <windows.h>
#include <shlobj.h>
#include <time.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/SecurityUtils.h"
#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "TraceAtoms/TraceAtomFile.h"
#include "TraceAtoms/TraceFilter.h"
#include "TraceMgr/LastCleanTime.h"
#include "support/UnixShell.h"
#include "support/TestSupport.h"

namespace {

using WyTest::FileExists;
using WyTest::ToUtf8;
using WyTest::WriteFileBytes;

// Stands in for the manager: keeps what the atom reports and can say "stopped".
class RecordingCallBack : public ITraceMgrCallBack {
public:
    void STDMETHODCALLTYPE WaitIfPaused() override {}
    BOOL STDMETHODCALLTYPE IsStopped() override { return m_bStopped; }
    BOOL STDMETHODCALLTYPE AddTraceData(const std::wstring&, const CTraceDataPtr& trace) override {
        m_traces.push_back(trace);
        return TRUE;
    }
    void STDMETHODCALLTYPE OnCleanTraceData(const CTraceDataPtr&) override { ++m_nCleanCalls; }
    void STDMETHODCALLTYPE SetItemCleanResult(const std::wstring&,
                                              const TraceStatMap& totals) override {
        m_lastTotals = totals;
    }
    BOOL STDMETHODCALLTYPE CanNotify(const std::wstring&) override { return TRUE; }

    BOOL m_bStopped = FALSE;
    int m_nCleanCalls = 0;
    std::vector<CTraceDataPtr> m_traces;
    TraceStatMap m_lastTotals;
};

// Opens the atom's inner steps to the tests.
class TestFileAtom : public CTraceAtomFile {
public:
    using CTraceAtomFile::ClearIEHistory;
    using CTraceAtomFile::DeleteTraceFile;
    using CTraceAtomFile::LongPathForm;
    using CTraceAtomFile::RunOnHiddenDesktop;
    using CTraceAtomFile::m_nLevel;
    using CTraceAtomFile::m_strExpandPath;
};

// Parses <atom type="file" attributes/> for the item itemName.
BOOL ParseAtom(CTraceAtomFile& atom, const std::string& attributes,
               const wchar_t* itemName = L"files") {
    tinyxml2::XMLDocument doc;
    const std::string xml = "<atom type=\"file\" " + attributes + "/>";
    if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return FALSE;
    return atom.Parse(itemName, doc.FirstChildElement("atom"));
}

std::string Attr(const char* name, const std::wstring& value) {
    return std::string(name) + "=\"" + ToUtf8(value) + "\" ";
}

std::string ReadSkipList() {
    auto read = WyCommonLib::GetBufFromFileFn();
    if (!read) return std::string();
    wchar_t work[261] = {};
    const DWORD length = read(work, 260, nullptr, 0, L"\\tracelist.drt", TRUE);
    std::wstring text(length + 1, L'\0');
    wchar_t work2[261] = {};
    read(work2, 260, &text[0], length + 1, L"\\tracelist.drt", TRUE);
    return ToUtf8(text.c_str());
}

// Routes the atom's skip list to a list file of this test's own, through the library's real
// list-file functions. Scans in other test processes start the shared list anew whenever they
// find it empty, and so can take away an entry that a test is waiting for.
class PrivateSkipList {
public:
    PrivateSkipList()
        : m_bUsable(TakeRealFunctions()),
          m_add("AddSthToFile", WyCommonLib::AsFarProc(&Add)),
          m_get("GetBufFromFile", WyCommonLib::AsFarProc(&Get)) {}
    ~PrivateSkipList() {
        wchar_t file[261] = {};
        if (s_get) s_get(file, 260, nullptr, 0, s_name.c_str(), TRUE);  // composes its path
        if (file[0]) DeleteFileW(file);
    }
    bool usable() const { return m_bUsable; }

private:
    static bool TakeRealFunctions() {
        s_add = WyCommonLib::AddSthToFileFn();
        s_get = WyCommonLib::GetBufFromFileFn();
        s_name = L"\\" + WyTest::UniqueName(L"tracelist") + L".drt";
        return s_add && s_get;
    }
    static BOOL WINAPI Add(wchar_t* work, DWORD workChars, const wchar_t* text, const wchar_t*,
                           BOOL inCommonDir) {
        return s_add(work, workChars, text, s_name.c_str(), inCommonDir);
    }
    static DWORD WINAPI Get(wchar_t* work, DWORD workChars, wchar_t* out, DWORD outChars,
                            const wchar_t*, BOOL inCommonDir) {
        return s_get(work, workChars, out, outChars, s_name.c_str(), inCommonDir);
    }

    static WyCommonLib::Sig_AddSthToFile s_add;
    static WyCommonLib::Sig_GetBufFromFile s_get;
    static std::wstring s_name;
    bool m_bUsable;  // first: the real functions are taken before the overrides hide them
    WyCommonLib::ScopedExportOverride m_add;
    WyCommonLib::ScopedExportOverride m_get;
};
WyCommonLib::Sig_AddSthToFile PrivateSkipList::s_add = nullptr;
WyCommonLib::Sig_GetBufFromFile PrivateSkipList::s_get = nullptr;
std::wstring PrivateSkipList::s_name;

class FileAtomTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No clean has just run: the recent-file guard stays out of the way.
        g_llTraceLastCleanTime = 0;
        g_dTraceHoursSinceLastClean = 1000.0;
        ASSERT_TRUE(FileExists(m_dir.path()));
    }

    std::wstring Root() const { return m_dir.path(); }
    void Make(const std::wstring& relative, const std::string& bytes = "data") {
        ASSERT_TRUE(WriteFileBytes(m_dir / relative, bytes)) << ToUtf8(relative);
    }

    // Parses and scans an atom; the found paths relative to the root ("s1\b.txt").
    std::set<std::wstring> ScanRelative(TestFileAtom& atom, const std::string& attributes) {
        std::set<std::wstring> found;
        if (!ParseAtom(atom, attributes)) {
            ADD_FAILURE() << "parse failed: " << attributes;
            return found;
        }
        atom.m_pCallBack = &m_callBack;
        m_callBack.m_traces.clear();
        atom.Scan();
        for (const CTraceDataPtr& trace : atom.m_vecTrace) {
            std::wstring path = trace->m_mapString[L"filepath"];
            const std::wstring prefix = Root() + L"\\";
            if (path.compare(0, prefix.size(), prefix) == 0) path = path.substr(prefix.size());
            found.insert(path);
        }
        EXPECT_EQ(m_callBack.m_traces.size(), atom.m_vecTrace.size());
        return found;
    }

    std::set<std::wstring> ScanRelative(const std::string& attributes) {
        TestFileAtom atom;
        return ScanRelative(atom, attributes);
    }

    TraceStatMap Totals(const CTraceAtomFile& atom) const {
        TraceStatMap totals;
        for (const CTraceDataPtr& trace : atom.m_vecTrace) {
            for (const auto& count : trace->m_mapNumber) totals[count.first] += count.second;
        }
        return totals;
    }

    WyTest::TempDir m_dir{L"fileatom"};
    RecordingCallBack m_callBack;
};

typedef std::set<std::wstring> Names;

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
    Make(L"desktop.ini");
    Make(L"old desktop.ini");
    Make(L"top.ini");
    EXPECT_EQ(ScanRelative(Attr("path", Root())), (Names{L"top.ini"}));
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

TEST_F(FileAtomTest, CleanDeletesSelectedFilesAndLowersTotals) {
    Make(L"plain.txt", "1234");
    Make(L"readonly.txt", "12");
    Make(L"kept.txt", "123456");
    ASSERT_TRUE(SetFileAttributesW((m_dir / L"readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    TestFileAtom atom;
    ASSERT_EQ(ScanRelative(atom, Attr("path", Root())).size(), 3u);
    for (const CTraceDataPtr& trace : atom.m_vecTrace) {
        if (trace->m_mapString[L"filename"] == L"kept.txt") trace->m_bCheck = FALSE;
    }
    const TraceStatMap before = Totals(atom);
    EXPECT_EQ(before.at(L"filesize"), 12u);

    ASSERT_TRUE(atom.Clean(before));
    EXPECT_FALSE(FileExists(m_dir / L"plain.txt"));
    EXPECT_FALSE(FileExists(m_dir / L"readonly.txt"));  // its attributes were reset
    EXPECT_TRUE(FileExists(m_dir / L"kept.txt"));
    EXPECT_EQ(m_callBack.m_nCleanCalls, 2);
    EXPECT_EQ(m_callBack.m_lastTotals.at(L"filecount"), 1u);
    EXPECT_EQ(m_callBack.m_lastTotals.at(L"filesize"), 6u);
    for (const CTraceDataPtr& trace : atom.m_vecTrace) {
        const bool kept = trace->m_mapString[L"filename"] == L"kept.txt";
        EXPECT_EQ(trace->m_bCleaned, kept ? FALSE : TRUE);
        EXPECT_FALSE(trace->m_bCheck);
    }
}

TEST_F(FileAtomTest, TotalsNeverWrapBelowZero) {
    Make(L"a.txt", "1234");
    TestFileAtom atom;
    ASSERT_EQ(ScanRelative(atom, Attr("path", Root())).size(), 1u);
    ASSERT_TRUE(atom.Clean(TraceStatMap{{L"filecount", 0}}));
    EXPECT_EQ(m_callBack.m_lastTotals.at(L"filecount"), 0u);
    EXPECT_EQ(m_callBack.m_lastTotals.at(L"filesize"), 0u);
}

TEST_F(FileAtomTest, LongPathsGetTheExtendedForm) {
    const std::wstring drive259 = L"C:\\" + std::wstring(256, L'd');
    const std::wstring drive260 = drive259 + L"x";
    const std::wstring share = L"\\\\server\\share\\" + std::wstring(250, L's');
    struct Case {
        std::wstring input, expected;
    } const cases[] = {
        {L"C:\\short.txt", L"C:\\short.txt"},
        {drive259, drive259},
        {drive260, L"\\\\?\\" + drive260},
        {share, L"\\\\?\\UNC\\server\\share\\" + std::wstring(250, L's')},
        {L"\\\\?\\" + drive260, L"\\\\?\\" + drive260},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TestFileAtom::LongPathForm(c.input), c.expected) << c.input.size();
    }

    // A file whose path has 300 code units is found and deleted.
    std::wstring relative;
    while (m_dir.path().size() + 1 + relative.size() + 40 < 300) relative += L"folder_long_name\\";
    relative += std::wstring(300 - m_dir.path().size() - 1 - relative.size() - 4, L'f') + L".txt";
    const std::wstring file = m_dir / relative;
    ASSERT_EQ(file.size(), 300u);
    Make(relative);
    TestFileAtom atom;
    ASSERT_EQ(ScanRelative(atom, Attr("path", Root())), (Names{relative}));
    ASSERT_TRUE(atom.Clean(Totals(atom)));
    EXPECT_FALSE(FileExists(L"\\\\?\\" + file));
}

TEST_F(FileAtomTest, LockedFileIsCountedListedAndSkippedNextTime) {
    PrivateSkipList skipList;
    ASSERT_TRUE(skipList.usable());
    // "keep.txt" is a prefix of the locked file's path: it must not be taken for it.
    Make(L"keep.txt");
    Make(L"keep.txt2");
    const std::wstring locked = m_dir / L"keep.txt2";
    UniqueFile hold(CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(hold);

    TestFileAtom atom;
    ASSERT_EQ(ScanRelative(atom, Attr("path", Root())), (Names{L"keep.txt", L"keep.txt2"}));
    ASSERT_TRUE(atom.Clean(Totals(atom)));
    EXPECT_TRUE(FileExists(locked));
    EXPECT_FALSE(FileExists(m_dir / L"keep.txt"));
    for (const CTraceDataPtr& trace : atom.m_vecTrace) EXPECT_TRUE(trace->m_bCleaned);
    EXPECT_EQ(m_callBack.m_lastTotals.at(L"filecount"), 0u);  // counted as cleaned
    EXPECT_NE(ReadSkipList().find(ToUtf8(locked) + "\r\n"), std::string::npos);

    Make(L"keep.txt");
    EXPECT_EQ(ScanRelative(atom, Attr("path", Root())), (Names{L"keep.txt"}));
    hold.Close();
}

TEST_F(FileAtomTest, DeletingWhatIsGoneSucceedsAndIsNotListed) {
    TestFileAtom atom;
    const std::wstring noFile = m_dir / L"never.txt";
    const std::wstring noFolder = m_dir / L"no folder\\never.txt";
    EXPECT_TRUE(atom.DeleteTraceFile(noFile));
    EXPECT_TRUE(atom.DeleteTraceFile(noFolder));
    EXPECT_FALSE(atom.DeleteTraceFile(L""));
    const std::string list = ReadSkipList();
    EXPECT_EQ(list.find(ToUtf8(noFile)), std::string::npos);
    EXPECT_EQ(list.find(ToUtf8(noFolder)), std::string::npos);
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
    const std::string root = WyTest::UnixPathOf(Root());
    ASSERT_FALSE(root.empty());
    const std::string q = WyTest::ShellQuote(root);
    int status = -1;
    ASSERT_TRUE(WyTest::RunUnixShell("cd " + q + " && ln -s real linkdir && ln -s .. real/loop"
                                     " && ln -s real/x.txt flink",
                                     &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(GetFileAttributesW((m_dir / L"linkdir").c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));

    TestFileAtom atom;
    // The folder link and the link back to the root are not walked: x.txt comes once, and the
    // file link comes under its own path. (Wine shows a link to a file as a plain file and
    // deletes through it, so its removal is not tried here.)
    EXPECT_EQ(ScanRelative(atom, Attr("path", Root())), (Names{L"flink", L"real\\x.txt"}));
    EXPECT_EQ(atom.m_vecTrace.size(), 2u);
    // Links are removed from the Unix side, before the folder is.
    WyTest::RunUnixShell("cd " + q + " && rm -f linkdir real/loop flink", &status);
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

// 20000 bytes of 0xAB at path, held open without delete sharing so that it survives the clean.
UniqueFile MakeLockedIndex(const std::wstring& path) {
    if (!WriteFileBytes(path, std::string(20000, '\xAB'))) return UniqueFile();
    return UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
}

TEST_F(FileAtomTest, IndexFileOfHistoryFolderIsBlankedBeforeDeletion) {
    wchar_t history[MAX_PATH + 1] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, history, CSIDL_HISTORY, TRUE));
    const std::wstring historyDir = std::wstring(history) + L"\\" + WyTest::UniqueName(L"hist");
    const std::wstring inHistory = historyDir + L"\\index.dat";
    const std::wstring elsewhere = m_dir / L"index.dat";
    UniqueFile holdHistory = MakeLockedIndex(inHistory);
    UniqueFile holdElsewhere = MakeLockedIndex(elsewhere);
    ASSERT_TRUE(holdHistory);
    ASSERT_TRUE(holdElsewhere);

    for (const std::wstring& folder : {historyDir, Root()}) {
        TestFileAtom atom;
        ASSERT_TRUE(ParseAtom(atom, Attr("path", folder) + "filename=\"index.dat\""));
        atom.m_pCallBack = &m_callBack;
        ASSERT_TRUE(atom.Scan());
        ASSERT_EQ(atom.m_vecTrace.size(), 1u);
        ASSERT_TRUE(atom.Clean(Totals(atom)));
    }

    std::string bytes;
    ASSERT_TRUE(WyTest::ReadFileBytes(inHistory, &bytes));
    ASSERT_EQ(bytes.size(), 20000u);
    EXPECT_EQ(bytes.substr(0, 36), std::string(36, '\xAB'));
    EXPECT_EQ(bytes.substr(36, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(40, 16384 - 40), std::string(16384 - 40, '\xAB'));
    EXPECT_EQ(bytes.substr(16384), std::string(20000 - 16384, '\0'));
    ASSERT_TRUE(WyTest::ReadFileBytes(elsewhere, &bytes));
    EXPECT_EQ(bytes, std::string(20000, '\xAB'));

    holdHistory.Close();
    holdElsewhere.Close();
    WyTest::RemoveTree(historyDir);
}

TEST_F(FileAtomTest, UrlCacheIndexWipeLimits) {
    const std::wstring exact = m_dir / L"exact.dat";
    ASSERT_TRUE(WriteFileBytes(exact, std::string(16384, '\x11')));
    EXPECT_FALSE(WipeUrlCacheIndex(exact.c_str()));  // nothing beyond the header block
    std::string bytes;
    ASSERT_TRUE(WyTest::ReadFileBytes(exact, &bytes));
    std::string expected(16384, '\x11');
    expected.replace(36, 4, std::string(4, '\0'));
    EXPECT_EQ(bytes, expected);

    EXPECT_FALSE(WipeUrlCacheIndex((m_dir / L"missing.dat").c_str()));
    EXPECT_FALSE(WipeUrlCacheIndex(L""));
}

TEST_F(FileAtomTest, IeHistoryItemClearsThroughInternetOptions) {
    Make(L"h.txt");
    TestFileAtom atom;
    ASSERT_TRUE(ParseAtom(atom, Attr("path", Root()), L"iehistory"));
    atom.m_pCallBack = &m_callBack;
    ASSERT_TRUE(atom.Scan());
    EXPECT_TRUE(atom.Clean(Totals(atom)));
    EXPECT_FALSE(FileExists(m_dir / L"h.txt"));

    // The system reports Windows 7 here: the shell starts the clearing.
    const DWORD version = GetVersion();
    if (LOBYTE(LOWORD(version)) == 6 && HIBYTE(LOWORD(version)) <= 1) {
        EXPECT_TRUE(atom.ClearIEHistory());
    }
    // Later systems get it on a desktop of its own, which stays open while atoms live.
    atom.RunOnHiddenDesktop();
    UniqueDesktop desktop(OpenDesktopW(L"MyDesktop", 0, FALSE, DESKTOP_READOBJECTS));
    EXPECT_TRUE(desktop);
}

}  // namespace
