// ReplaceCopyTest.cpp: the rewrite's copy of a document disappears with a process that is ended
// before the copy replaced the document; a scan removes the leftovers of earlier rewrites beside
// the documents it reads, and nothing else of that look (another document's, a live process's,
// a folder, a link and what it leads to); a read-only, hidden document is cleaned and keeps its
// attributes.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TraceAtoms/ReplaceCopy.h"
#include "TraceAtoms/TraceAtomIni.h"
#include "TraceAtoms/TraceAtomXml.h"
#include "DocumentTestKit.h"
#include "support/KillableChild.h"
#include "support/ScopedUnixLink.h"

namespace {

std::wstring ChildExe() {
    std::wstring path = std::wstring(WY_TESTLIB_DIR) + L"\\docchild\\WyDocChild.exe";
    wchar_t full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(full) : path;
}

class ReplaceCopyTest : public DocTest::DocumentTest {
protected:
    std::vector<std::wstring> Names() {
        std::vector<std::wstring> names = OtherFiles(L"");
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ReplaceCopyTest, ACopyDisappearsWithAProcessEndedBeforeTheReplace) {
    const std::string text = "[Recent]\r\nFile1=C:\\a.txt\r\n";
    for (int round = 0; round < 3; ++round) {
        const std::wstring document = m_dir / L"ended.ini";
        ASSERT_TRUE(WyTest::WriteFileBytes(document, text));
        const std::wstring marker = m_dir.path() + L".marker" + std::to_wstring(round);
        WyTest::CKillableChild child;
        ASSERT_TRUE(child.Start(L"\"" + ChildExe() + L"\" copy \"" + document + L"\" \"" +
                                marker + L"\""));
        ASSERT_TRUE(child.WaitForMarker(marker)) << "exit code " << child.ExitCode();
        EXPECT_EQ(2u, Names().size()) << "the copy is there while its process runs";
        child.Kill();
        DeleteFileW(marker.c_str());
        // The system lets go of an ended process's files as it tears it down.
        for (int wait = 0; wait < 100 && Names().size() > 1; ++wait) Sleep(50);
        EXPECT_EQ(std::vector<std::wstring>{L"ended.ini"}, Names()) << round;
        EXPECT_EQ(text, Read(L"ended.ini"));
    }
}

TEST_F(ReplaceCopyTest, AScanRemovesOnlyTheLeftoversOfEndedRewritesBesideItsDocuments) {
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    // A process id no process has.
    const std::wstring dead = L"4294967288";
    ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / L"a.ini", "[S]\r\nK=1\r\n"));
    const std::vector<std::wstring> leftovers = {
        L"a.ini." + dead + L"-1.wytmp",
        L"a.ini." + dead + L"-2.wytmp.bak",
    };
    const std::vector<std::wstring> others = {
        L"a.ini.wytmp",                       // no process id
        L"a.ini." + dead + L"-x.wytmp",       // not a number
        L"a.ini." + dead + L"-1.wytmp.old",   // another end
        L"b.ini." + dead + L"-1.wytmp",       // another document's
        L"a.ini." + pid + L"-7.wytmp",        // a process that still runs
        L"xa.ini." + dead + L"-1.wytmp",
    };
    for (const std::wstring& name : leftovers)
        ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / name, "old"));
    for (const std::wstring& name : others)
        ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / name, "keep"));
    const std::wstring folderName = L"a.ini." + dead + L"-3.wytmp";
    ASSERT_TRUE(CreateDirectoryW((m_dir / folderName).c_str(), nullptr));
    // A link under a leftover's name: it and the file it leads to stay.
    WyTest::TempDir outside(L"victim");
    const std::wstring victim = outside / L"victim.txt";
    ASSERT_TRUE(WyTest::WriteFileBytes(victim, "victim"));
    WyTest::ScopedUnixLink link(m_dir / (L"a.ini." + dead + L"-4.wytmp"), victim);
    ASSERT_TRUE(link.made());

    CTraceAtomIni atom;
    ASSERT_TRUE(ParseAndScan(atom, "ini", L"a.ini", ""));
    EXPECT_EQ(1u, atom.m_vecTrace.size());

    for (const std::wstring& name : leftovers)
        EXPECT_FALSE(WyTest::FileExists(m_dir / name)) << WyTest::ToUtf8(name);
    for (const std::wstring& name : others)
        EXPECT_EQ("keep", Read(name)) << WyTest::ToUtf8(name);
    EXPECT_TRUE(GetFileAttributesW((m_dir / folderName).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(link.IsIntact());
    std::string after;
    EXPECT_TRUE(WyTest::ReadFileBytes(victim, &after) && after == "victim");
}

TEST_F(ReplaceCopyTest, AReadOnlyHiddenDocumentIsCleanedWithItsAttributesBack) {
    struct Case {
        const char* type;
        const wchar_t* name;
        std::string text;
        const char* attributes;
        std::string after;
    };
    const Case cases[] = {
        {"ini", L"ro.ini", "[S]\r\nA=1\r\nB=2\r\n", "", "[S]\r\nB=2\r\n"},
        {"xml", L"ro.xml", "<r>\n  <e v=\"1\"/>\n  <e v=\"2\"/>\n</r>\n",
         "nodepath=\"r/e\" attribute=\"v\" ", "<r>\n  <e v=\"2\"/>\n</r>\n"},
    };
    const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::wstring path = m_dir / c.name;
        ASSERT_TRUE(WyTest::WriteFileBytes(path, c.text));
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), kept));

        std::unique_ptr<CTraceAtomFile> atom;
        if (std::string(c.type) == "ini") atom.reset(new CTraceAtomIni);
        else atom.reset(new CTraceAtomXml);
        ASSERT_TRUE(ParseAndScan(*atom, c.type, c.name, c.attributes));
        ASSERT_EQ(2u, atom->m_vecTrace.size());
        Clean(*atom, {0});
        EXPECT_TRUE(atom->m_vecTrace[0]->m_bCleaned);
        EXPECT_EQ(c.after, Read(c.name));
        EXPECT_EQ(kept, GetFileAttributesW(path.c_str()) & (kept | FILE_ATTRIBUTE_NORMAL));

        for (const std::wstring& other : OtherFiles(c.name))
            EXPECT_EQ(std::wstring::npos, other.find(L".wytmp")) << WyTest::ToUtf8(other);
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

}  // namespace
