// FileWalkOptionsTest.cpp: the file atom's walk beyond its folder and level: file-name patterns,
// wildcard folder segments (never through a link, never outside the part before the first
// wildcard) and the removal of the folders a clean empties, each with a victim just outside.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "FileAtomFixture.h"
#include "TraceAtoms/NamePatterns.h"
#include "TraceAtoms/WildcardFolders.h"
#include "support/UnixLinks.h"

namespace {

using namespace WyTest;

TEST(NamePatterns, MatchWholeNamesWithoutRegardToCase) {
    CNamePatterns patterns;
    ASSERT_TRUE(patterns.Parse(L"*.log; CURRENT ;LOCK;;MANIFEST-*;data_?"));
    struct Case {
        const wchar_t* name;
        bool matches;
    } const cases[] = {
        {L"a.log", true},       {L"A.LOG", true},        {L"a.log.old", false},
        {L"CURRENT", true},     {L"current", true},      {L"CURRENT.bak", false},
        {L"LOCK", true},        {L"MANIFEST-000001", true}, {L"manifest", false},
        {L"data_1", true},      {L"data_12", false},     {L"xlog", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(patterns.Matches(c.name), c.matches) << ToUtf8(c.name);

    // "*.*" takes every name, as a listing does; a list of nothing is no list.
    ASSERT_TRUE(patterns.Parse(L"*.*"));
    EXPECT_TRUE(patterns.Matches(L"no-dot"));
    EXPECT_FALSE(patterns.Parse(L" ; ;"));
    EXPECT_TRUE(patterns.IsEmpty());
}

TEST_F(FileAtomTest, PatternPicksFilesAtEveryLevelItWalks) {
    for (const wchar_t* name : {L"CURRENT", L"LOCK", L"MANIFEST-000004", L"000003.LOG",
                                L"keep.ldb", L"sub\\old.log", L"sub\\keep.txt"})
        Make(name);
    const std::string path = Attr("path", Root()) + "pattern=\"*.log;CURRENT;LOCK;MANIFEST-*\" ";
    EXPECT_EQ(ScanRelative(path),
              (Names{L"CURRENT", L"LOCK", L"MANIFEST-000004", L"000003.LOG", L"sub\\old.log"}));
    EXPECT_EQ(ScanRelative(path + "level=\"1\""),
              (Names{L"CURRENT", L"LOCK", L"MANIFEST-000004", L"000003.LOG"}));

    // A value the atom cannot use leaves the atom out rather than widen or guess.
    TestFileAtom atom;
    EXPECT_FALSE(ParseAtom(atom, Attr("path", Root()) + "pattern=\";\""));
    EXPECT_FALSE(ParseAtom(atom, Attr("path", Root()) + "removefolder=\"yes\""));
}

TEST(WildcardFolders, FixedPartAndMatchOf) {
    struct Case {
        const wchar_t* path;
        const wchar_t* fixed;
    } const cases[] = {
        {L"C:\\a\\b*\\c\\*\\d", L"C:\\a"},
        {L"C:\\a\\b\\c", L"C:\\a\\b\\c"},
        {L"C:\\*\\x", L"C:\\"},
        {L"C:\\a\\b?\\", L"C:\\a"},
        {L"\\\\srv\\share\\app*\\x", L"\\\\srv\\share"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWildcardFolders::FixedPart(c.path), c.fixed) << ToUtf8(c.path);
    EXPECT_EQ(CWildcardFolders::MatchOf(L"C:\\a\\b*\\c", L"C:\\A\\bee\\C\\sub\\x"),
              L"C:\\A\\bee\\C");
    EXPECT_EQ(CWildcardFolders::MatchOf(L"C:\\a\\b*\\c", L"C:\\a\\bee"), L"");
    EXPECT_EQ(CWildcardFolders::MatchOf(L"C:\\a\\b*\\c", L"C:\\a\\x\\c\\f"), L"");
}

// App*\User Data\*\Cache over a tree with matches, near misses, a file beside a wildcard's
// folder and links at a match and on the way to one: only the real matches' files are offered
// and removed; every victim stays.
TEST_F(FileAtomTest, WildcardFoldersWalkOnlyRealMatchesBelowTheFixedPart) {
    TempDir outside(L"wildvictims");
    ASSERT_TRUE(WriteFileBytes(outside / L"User Data\\Default\\Cache\\victim.bin", "precious"));
    ASSERT_TRUE(WriteFileBytes(outside / L"Cache\\victim.bin", "precious"));
    Make(L"App1\\User Data\\Default\\Cache\\f1.bin");
    Make(L"App1\\User Data\\Default\\Cache\\deep\\f2.bin");
    Make(L"app2\\User Data\\Profile 1\\Cache\\f3.bin");
    Make(L"App1\\beside.txt");                       // beside a matched folder
    Make(L"App1\\User Data\\Default\\notcache.bin");  // beside the last segment
    Make(L"Other\\User Data\\Default\\Cache\\no.bin");  // does not match App*
    Make(L"App1\\User Data\\Cache\\no.bin");            // one level short
    Make(L"App5\\User Data\\Default");                  // a file where a folder is wanted
    UnixLinks links;
    links.Add(m_dir / L"App3", outside.path());                       // a link at a match
    links.Add(m_dir / L"app2\\User Data\\Linked", outside.path());    // a link in a match
    links.Add(m_dir / L"App1\\User Data\\Guest", outside / L"User Data\\Default");
    ASSERT_TRUE(links.Make());

    TestFileAtom atom;
    const std::string rule = Attr("path", m_dir / L"App*\\User Data\\*\\Cache");
    const Names expected = {L"App1\\User Data\\Default\\Cache\\f1.bin",
                            L"App1\\User Data\\Default\\Cache\\deep\\f2.bin",
                            L"app2\\User Data\\Profile 1\\Cache\\f3.bin"};
    ASSERT_EQ(ScanRelative(atom, rule), expected);
    ASSERT_TRUE(atom.Clean(Totals(atom)));
    for (const std::wstring& name : expected)
        EXPECT_FALSE(FileExists(m_dir / name)) << ToUtf8(name);
    for (const wchar_t* name : {L"App1\\beside.txt", L"App1\\User Data\\Default\\notcache.bin",
                                L"Other\\User Data\\Default\\Cache\\no.bin",
                                L"App1\\User Data\\Cache\\no.bin"})
        EXPECT_TRUE(FileExists(m_dir / name)) << ToUtf8(name);
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(outside / L"User Data\\Default\\Cache\\victim.bin", &bytes) &&
                bytes == "precious");
    EXPECT_TRUE(ReadFileBytes(outside / L"Cache\\victim.bin", &bytes) && bytes == "precious");

    // The same rule with the name list and the pattern: each applies inside every match.
    Make(L"App1\\User Data\\Default\\Cache\\f1.bin");
    Make(L"App1\\User Data\\Default\\Cache\\index");
    EXPECT_EQ(ScanRelative(rule + "filename=\"index\""),
              (Names{L"App1\\User Data\\Default\\Cache\\index"}));
    EXPECT_EQ(ScanRelative(rule + "pattern=\"*.bin\" level=\"1\""),
              (Names{L"App1\\User Data\\Default\\Cache\\f1.bin"}));
    // A match swapped for a link after the scan: the clean finds the files' place moved and
    // leaves what the link leads to, though it holds the same names.
    TestFileAtom swapped;
    ASSERT_EQ(ScanRelative(swapped, rule + "filename=\"f1.bin\""),
              (Names{L"App1\\User Data\\Default\\Cache\\f1.bin"}));
    ASSERT_TRUE(MoveFileW((m_dir / L"App1").c_str(), (m_dir / L"App1.moved").c_str()));
    ASSERT_TRUE(WriteFileBytes(outside / L"swap\\User Data\\Default\\Cache\\f1.bin", "precious"));
    {
        UnixLinks swap;
        swap.Add(m_dir / L"App1", outside / L"swap");
        ASSERT_TRUE(swap.Make());
        PrivateSkipList skipList;
        ASSERT_TRUE(skipList.usable());
        ASSERT_TRUE(swapped.Clean(Totals(swapped)));
    }
    EXPECT_TRUE(ReadFileBytes(outside / L"swap\\User Data\\Default\\Cache\\f1.bin", &bytes) &&
                bytes == "precious");
    EXPECT_TRUE(FileExists(m_dir / L"App1.moved\\User Data\\Default\\Cache\\f1.bin"));

    // A fixed part that is missing, or a wildcard in the drive, finds nothing.
    EXPECT_EQ(ScanRelative(Attr("path", m_dir / L"missing\\*\\Cache")), Names{});
    EXPECT_EQ(ScanRelative(Attr("path", L"?:\\" + (m_dir / L"App1").substr(3))), Names{});
}

// Wildcards right below a folder the engine never walks (a profile here) walk nothing: the atom
// shows itself left out, and a file in a folder they would match stays.
TEST_F(FileAtomTest, WildcardsBelowAFolderNeverWalkedAreRefused) {
    wchar_t profile[MAX_PATH + 1] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, profile, CSIDL_PROFILE, FALSE));
    const std::wstring folder = UniqueName(L"wildprofile");
    const std::wstring victim = std::wstring(profile) + L"\\" + folder + L"\\victim.txt";
    ASSERT_TRUE(WriteFileBytes(victim, "precious"));
    TestFileAtom atom;
    ScanRelative(atom, "path=\"&lt;?(folder)UserProfile&gt;\\*\" pattern=\"victim.txt\" ");
    ASSERT_EQ(atom.m_vecTrace.size(), 1u);
    EXPECT_FALSE(atom.m_vecTrace[0]->m_bCheck);
    EXPECT_NE(atom.m_vecTrace[0]->m_mapString[L"leftreason"].find(L"its folder is"),
              std::wstring::npos);
    ASSERT_TRUE(atom.Clean(Totals(atom)));
    EXPECT_TRUE(FileExists(victim));
    RemoveTree(std::wstring(profile) + L"\\" + folder);
}

// "removefolder": what goes after a clean, and the victims that stay: a folder that still holds
// a file, one that was empty already, the rule's own folder (unless "self"), the folder above it
// (outside the base), and a folder swapped for a link to an empty folder after the scan.
TEST_F(FileAtomTest, EmptiedFoldersGoAndNothingThatHoldsAnythingOrLiesOutside) {
    TempDir outside(L"rmvictims");
    ASSERT_TRUE(CreateDirectoryW((outside / L"empty").c_str(), nullptr));
    struct Case {
        const char* removal;
        Names gone;    // folders below the base removed
        bool baseGoes;
    } const cases[] = {
        {"no", {}, false},
        {"emptied", {L"a\\b", L"a"}, false},
        {"self", {L"a\\b", L"a"}, false},  // the base still holds kept files
    };
    for (const Case& c : cases) {
        const std::wstring base = m_dir / L"base";
        ASSERT_TRUE(RemoveTree(base));
        Make(L"base\\a\\f1.log");
        Make(L"base\\a\\b\\f2.log");
        Make(L"base\\kept\\f3.log");     // deselected: its folder holds it still
        Make(L"base\\mixed\\f4.log");
        Make(L"base\\mixed\\notes.txt");  // not matched by the pattern
        Make(L"base\\swap\\in\\f5.log");
        ASSERT_TRUE(CreateDirectoryW((base + L"\\wasempty").c_str(), nullptr));
        TestFileAtom atom;
        const std::string rule = Attr("path", base) + "pattern=\"*.log\" removefolder=\"" +
                                 c.removal + "\"";
        ASSERT_EQ(ScanRelative(atom, rule).size(), 5u) << c.removal;
        for (const CTraceDataPtr& trace : atom.m_vecTrace)
            if (trace->m_mapString[L"filename"] == L"f3.log") trace->m_bCheck = FALSE;
        // After the scan "swap" becomes a link to an empty folder outside: the clean finds its
        // files gone there, and must not remove the folder the link leads to.
        ASSERT_TRUE(MoveFileW((base + L"\\swap").c_str(), (base + L"\\swapped").c_str()));
        UnixLinks links;
        links.Add(base + L"\\swap", outside / L"empty");
        ASSERT_TRUE(links.Make());
        if (std::string(c.removal) != "no") {
            // "in" is then reached through the link: its place is not the scanned one.
            ASSERT_TRUE(CreateDirectoryW((outside / L"empty\\in").c_str(), nullptr));
        }

        ASSERT_TRUE(atom.Clean(Totals(atom)));
        for (const wchar_t* folder : {L"a\\b", L"a"})
            EXPECT_EQ(FileExists(base + L"\\" + folder), c.gone.count(folder) == 0)
                << c.removal << " " << ToUtf8(folder);
        EXPECT_TRUE(FileExists(base + L"\\kept\\f3.log")) << c.removal;
        EXPECT_TRUE(FileExists(base + L"\\mixed\\notes.txt")) << c.removal;
        EXPECT_TRUE(FileExists(base + L"\\wasempty")) << c.removal;
        EXPECT_TRUE(FileExists(base + L"\\swapped\\in\\f5.log")) << c.removal;
        EXPECT_TRUE(FileExists(outside / L"empty")) << c.removal;
        if (std::string(c.removal) != "no") {
            EXPECT_TRUE(FileExists(outside / L"empty\\in")) << c.removal;
        }
        EXPECT_EQ(FileExists(base), !c.baseGoes) << c.removal;
        RemoveDirectoryW((outside / L"empty\\in").c_str());
    }
}

// "self" takes the rule's own folder once the clean emptied it, and never the folder above it;
// below a wildcard, each match is a rule folder of its own and the fixed part stays.
TEST_F(FileAtomTest, SelfRemovesTheEmptiedRuleFolderButNothingAbove) {
    Make(L"top\\cache\\f1.tmp");
    Make(L"top\\cache\\sub\\f2.tmp");
    TestFileAtom atom;
    ASSERT_EQ(
        ScanRelative(atom, Attr("path", m_dir / L"top\\cache") + "removefolder=\"self\"").size(),
        2u);
    ASSERT_TRUE(atom.Clean(Totals(atom)));
    EXPECT_FALSE(FileExists(m_dir / L"top\\cache"));
    EXPECT_TRUE(FileExists(m_dir / L"top"));  // outside the base, though now empty

    Make(L"wild\\p1\\Cache\\f.tmp");
    Make(L"wild\\p2\\Cache\\f.tmp");
    Make(L"wild\\p2\\other.txt");
    TestFileAtom wild;
    ASSERT_EQ(ScanRelative(wild, Attr("path", m_dir / L"wild\\*\\Cache") + "removefolder=\"self\"")
                  .size(),
              2u);
    ASSERT_TRUE(wild.Clean(Totals(wild)));
    EXPECT_FALSE(FileExists(m_dir / L"wild\\p1\\Cache"));
    EXPECT_FALSE(FileExists(m_dir / L"wild\\p2\\Cache"));
    EXPECT_TRUE(FileExists(m_dir / L"wild\\p1"));  // above the match: never removed
    EXPECT_TRUE(FileExists(m_dir / L"wild\\p2\\other.txt"));
}

}  // namespace
