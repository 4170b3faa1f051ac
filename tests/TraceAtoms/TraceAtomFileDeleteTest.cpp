// TraceAtomFileDeleteTest.cpp: the "file" atom's clean on real folders: deletion (long, read-only,
// locked, gone, URL-cache index), the totals, and the skip list of what could not be deleted.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "Common/SecurityUtils.h"
#include "UniqueHandle.h"
#include "FileAtomFixture.h"
#include "support/UnixLinks.h"

namespace {

using namespace WyTest;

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
    EXPECT_EQ(m_callBack.m_vecToClean.size(), 2u);
    EXPECT_EQ(m_callBack.LastTotals().at(L"filecount"), 1u);
    EXPECT_EQ(m_callBack.LastTotals().at(L"filesize"), 6u);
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
    EXPECT_EQ(m_callBack.LastTotals().at(L"filecount"), 0u);
    EXPECT_EQ(m_callBack.LastTotals().at(L"filesize"), 0u);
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
    EXPECT_EQ(m_callBack.LastTotals().at(L"filecount"), 0u);  // counted as cleaned
    EXPECT_NE(ReadSkipList().find(ToUtf8(locked) + "\t"), std::string::npos);

    Make(L"keep.txt");
    EXPECT_EQ(ScanRelative(atom, Attr("path", Root())), (Names{L"keep.txt"}));
    hold.Close();
}

// The machine's skip list, as the library keeps it.
std::wstring SharedSkipListPath() {
    wchar_t common[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common);
    const std::wstring folder = std::wstring(common) + L"\\Halvorn\\Sweepkit";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return folder + L"\\tracelist.drt";
}

ULONGLONG FileIndexOf(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!file || !GetFileInformationByHandle(file.get(), &info)) return 0;
    return (ULONGLONG(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// An empty list is one another run may be appending its first entry to: a scan leaves the file
// as it is rather than delete it (and the entry with it).
TEST_F(FileAtomTest, AnEmptySkipListIsLeftToTheRunAppendingToIt) {
    const std::wstring list = SharedSkipListPath();
    const std::wstring aside = list + L".aside";
    const BOOL moved = MoveFileExW(list.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING);
    ASSERT_TRUE(WriteFileBytes(list, ""));
    const ULONGLONG before = FileIndexOf(list);
    Make(L"a.tmp");
    TestFileAtom atom;
    EXPECT_EQ(ScanRelative(atom, Attr("path", Root())), (Names{L"a.tmp"}));
    EXPECT_NE(before, 0u);
    EXPECT_EQ(FileIndexOf(list), before);
    if (moved) MoveFileExW(aside.c_str(), list.c_str(), MOVEFILE_REPLACE_EXISTING);
}

TEST_F(FileAtomTest, DeletingWhatIsGoneSucceedsAndIsNotListed) {
    PrivateSkipList skipList;
    ASSERT_TRUE(skipList.usable());
    Make(L"gone.txt");
    Make(L"sub\\gone too.txt");
    TestFileAtom atom;
    ASSERT_EQ(ScanRelative(atom, Attr("path", Root())).size(), 2u);
    ASSERT_TRUE(RemoveTree(m_dir / L"sub"));
    ASSERT_TRUE(DeleteFileW((m_dir / L"gone.txt").c_str()));
    ASSERT_TRUE(atom.Clean(Totals(atom)));
    for (const CTraceDataPtr& trace : atom.m_vecTrace) EXPECT_TRUE(trace->m_bCleaned);
    EXPECT_EQ(m_callBack.LastTotals().at(L"filecount"), 0u);
    EXPECT_EQ(ReadSkipList().find(ToUtf8(m_dir.path())), std::string::npos);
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

// Links to files outside the rule's folder, reached as a file of the walk, as the rule's single
// file, or through a folder link below the rule's folder: what they lead to is never deleted;
// each is left in place and listed like a file that could not be deleted.
TEST_F(FileAtomTest, LinksAreLeftAndNothingOutsideIsDeleted) {
    TempDir outside(L"victims");
    // A link deep enough that its path needs the "\\?\" form.
    std::wstring deep;
    while (deep.size() + m_dir.path().size() < 270) deep += L"folder_long_name\\";
    deep += L"deeplink.txt";
    Make(L"plain.txt");
    Make(deep.substr(0, deep.rfind(L'\\')) + L"\\anchor.txt");
    UnixLinks links;
    links.Add(m_dir / L"flink.txt", outside / L"victim.txt");
    links.Add(m_dir / L"dlink", outside.path());
    links.Add(m_dir / deep, outside / L"victim.txt");
    ASSERT_TRUE(links.Make());

    struct Case {
        std::string attributes;
        Names left;  // offered, and left in place by the clean
    } const cases[] = {
        {Attr("path", Root()), {L"flink.txt", deep}},
        {Attr("path", m_dir / L"flink.txt"), {L"flink.txt"}},
        {Attr("path", Root()) + "filename=\"dlink\\victim.txt|dlink\\sub\\inner.txt\"",
         {L"dlink\\victim.txt", L"dlink\\sub\\inner.txt"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(outside / L"victim.txt", "precious"));
        ASSERT_TRUE(WriteFileBytes(outside / L"sub\\inner.txt", "precious too"));
        PrivateSkipList skipList;
        ASSERT_TRUE(skipList.usable());
        TestFileAtom atom;
        const Names found = ScanRelative(atom, c.attributes);
        for (const std::wstring& name : c.left) ASSERT_EQ(found.count(name), 1u) << ToUtf8(name);
        ASSERT_TRUE(atom.Clean(Totals(atom)));

        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(outside / L"victim.txt", &bytes) && bytes == "precious")
            << c.attributes;
        EXPECT_TRUE(ReadFileBytes(outside / L"sub\\inner.txt", &bytes) && bytes == "precious too")
            << c.attributes;
        const std::string list = ReadSkipList();
        for (const std::wstring& name : c.left) {
            EXPECT_TRUE(FileExists(m_dir / name)) << ToUtf8(name);
            EXPECT_NE(list.find(ToUtf8(m_dir / name) + "\t"), std::string::npos) << ToUtf8(name);
        }
        EXPECT_EQ(ScanRelative(atom, c.attributes).count(*c.left.begin()), 0u) << c.attributes;
    }
    // The files of the rule's folder itself went.
    EXPECT_FALSE(FileExists(m_dir / L"plain.txt"));
    EXPECT_FALSE(FileExists(m_dir / deep.substr(0, deep.rfind(L'\\')) + L"\\anchor.txt"));
}

// A rule's folder may itself be reached through a link (user folders are links under Wine):
// the rule names it, so its files are deleted.
TEST_F(FileAtomTest, RuleFolderReachedThroughALinkIsCleaned) {
    TempDir target(L"linked");
    ASSERT_TRUE(WriteFileBytes(target / L"named.txt", "x"));
    ASSERT_TRUE(WriteFileBytes(target / L"sub\\deeper.txt", "y"));
    UnixLinks links;
    links.Add(m_dir / L"rulelink", target.path());
    ASSERT_TRUE(links.Make());
    // The rule's single file first, then its folder.
    for (const std::wstring& path : {m_dir / L"rulelink\\sub\\deeper.txt", m_dir / L"rulelink"}) {
        TestFileAtom atom;
        ASSERT_EQ(ScanRelative(atom, Attr("path", path)).size(), 1u) << ToUtf8(path);
        ASSERT_TRUE(atom.Clean(Totals(atom)));
    }
    EXPECT_FALSE(FileExists(target / L"named.txt"));
    EXPECT_FALSE(FileExists(target / L"sub\\deeper.txt"));
}

// A read-only file that cannot be deleted even once its attributes are reset (it is mapped as
// an image) stays as it was: read-only and hidden, and listed.
TEST_F(FileAtomTest, FileThatStaysKeepsItsAttributes) {
    PrivateSkipList skipList;
    ASSERT_TRUE(skipList.usable());
    const std::wstring pinned = m_dir / L"pinned.dll";
    ASSERT_TRUE(CopyFileW((ExeFolder() + L"\\WyLogEx.dll").c_str(), pinned.c_str(), FALSE));
    UniqueModule image(LoadLibraryExW(pinned.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(image);
    ASSERT_TRUE(
        SetFileAttributesW(pinned.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    const DWORD attributes = GetFileAttributesW(pinned.c_str());  // Wine adds "archive"
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);

    TestFileAtom atom;
    ASSERT_EQ(ScanRelative(atom, Attr("path", Root())), (Names{L"pinned.dll"}));
    ASSERT_TRUE(atom.Clean(Totals(atom)));
    EXPECT_TRUE(FileExists(pinned));
    EXPECT_EQ(GetFileAttributesW(pinned.c_str()), attributes);
    EXPECT_NE(ReadSkipList().find(ToUtf8(pinned) + "\t"), std::string::npos);
    image.Close();
}

}  // namespace
