// SkipListLinkTest.cpp: the skip list is started anew by a scan when it is empty, and emptied
// by "skipped --clear". When its name is a link to a file elsewhere, neither deletes the file the
// link leads to, nor the link.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>

#include "Host/HostFixture.h"
#include "support/ScopedUnixLink.h"

namespace {

using WyHostTest::Contains;
using WyHostTest::HostExe;

std::wstring SkipListPath() {
    wchar_t common[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common);
    const std::wstring folder = std::wstring(common) + L"\\Halvorn\\Sweepkit";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return folder + L"\\tracelist.drt";
}

// Moves the prefix's own skip list aside for the test and puts it back after.
class SkipListAside {
public:
    SkipListAside() : m_strPath(SkipListPath()), m_strSaved(m_strPath + L".aside") {
        m_bMoved = MoveFileExW(m_strPath.c_str(), m_strSaved.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    ~SkipListAside() {
        if (m_bMoved) MoveFileExW(m_strSaved.c_str(), m_strPath.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    const std::wstring& path() const { return m_strPath; }

private:
    std::wstring m_strPath, m_strSaved;
    BOOL m_bMoved = FALSE;
};

TEST(SkipListLink, NeitherAScanNorAClearDeletesWhatTheLinkLeadsTo) {
    WyHostTest::ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    WyTest::TempDir outside(L"victim");
    struct Case {
        const char* text;      // the victim's content, read as the skip list
        const wchar_t* args;  // what is run with the link in place
    } const cases[] = {
        {"", L"scan"},  // an empty list is started anew
        {"C:\\gone\\kept.tmp\r\n", L"skipped --clear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WyTest::ToUtf8(c.args));
        const std::wstring victim = outside / L"victim.txt";
        ASSERT_TRUE(WyTest::WriteFileBytes(victim, c.text));
        SkipListAside aside;
        WyTest::ScopedUnixLink link(aside.path(), victim);
        ASSERT_TRUE(link.made());
        const std::wstring args = c.args;
        const WyTest::ProcessResult run = args == L"scan"
                                              ? fixture.Run(args)
                                              : WyTest::RunProcess(L"\"" + HostExe() + L"\" " + args);
        EXPECT_TRUE(WyTest::FileExists(victim)) << run.output;
        EXPECT_TRUE(link.IsIntact());
        if (args != L"scan") {
            EXPECT_NE(run.exitCode, 0u) << run.output;
            EXPECT_TRUE(Contains(run.output, "is a link")) << run.output;
        }
    }
}

}  // namespace
