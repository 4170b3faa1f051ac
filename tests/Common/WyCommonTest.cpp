// WyCommonTest.cpp: where WyCommon.dll is looked for, how it is loaded (never from the
// current folder by bare name), the cached exports and the test overrides, and the two log
// lines of a failed load and a missing export.
#include <gtest/gtest.h>

#include "Common/WyCommonlib/WyCommon.h"
#include "CommonTestKit.h"

namespace {

using CommonTest::AnyContains;
using CommonTest::CallLines;
using CommonTest::CountStartingWith;

// Folders standing for each place of the search; a case says which of them hold the file.
class SearchLayout {
public:
    SearchLayout() {
        for (const wchar_t* folder : {L"host", L"mod", L"mod\\sub", L"mod\\sub\\leaf",
                                      L"install", L"sibling"})
            CreateDirectoryW((m_dir / folder).c_str(), nullptr);
    }
    void Place(const std::wstring& folder) {
        EXPECT_TRUE(WyTest::WriteFileBytes(m_dir / (folder + L"\\WyCommon.dll"), "MZ"));
    }
    std::wstring Expected(const std::wstring& folder) const {
        return folder.empty() ? L"WyCommon.dll" : m_dir / (folder + L"\\WyCommon.dll");
    }
    WyCommonLib::LibrarySearch Search() {
        WyCommonLib::LibrarySearch search;
        search.hostFolder = m_dir / L"host";
        search.moduleFolder = m_dir / L"mod\\sub\\leaf";
        search.installFolder = [this] {
            ++installAsked;
            return m_dir / L"install";
        };
        search.siblingFolder = [this] {
            ++siblingAsked;
            return m_dir / L"sibling\\";  // as FindSiblingProcessFolder gives it
        };
        return search;
    }
    int installAsked = 0;
    int siblingAsked = 0;

private:
    WyTest::TempDir m_dir{L"search"};
};

TEST(WyCommonSearch, FirstPlaceHoldingTheFileWins) {
    struct Case {
        std::vector<std::wstring> present;
        std::wstring winner;  // empty: the bare name
        int installAsked;
        int siblingAsked;
    } cases[] = {
        {{L"host", L"mod\\sub\\leaf", L"install", L"sibling"}, L"host", 0, 0},
        {{L"mod\\sub\\leaf", L"mod", L"install"}, L"mod\\sub\\leaf", 0, 0},
        {{L"mod", L"install"}, L"mod", 0, 0},  // a parent of the module's folder
        {{L"install", L"sibling"}, L"install", 1, 0},
        {{L"sibling"}, L"sibling", 1, 1},
        {{}, L"", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WyTest::ToUtf8(c.winner));
        SearchLayout layout;
        for (const std::wstring& folder : c.present) layout.Place(folder);
        EXPECT_EQ(WyCommonLib::SelectLibraryPath(layout.Search()), layout.Expected(c.winner));
        EXPECT_EQ(layout.installAsked, c.installAsked);
        EXPECT_EQ(layout.siblingAsked, c.siblingAsked);
    }
}

TEST(WyCommonSearch, FolderNamedLikeTheLibraryIsNotIt) {
    SearchLayout layout;
    WyCommonLib::LibrarySearch search = layout.Search();
    CreateDirectoryW((search.hostFolder + L"\\WyCommon.dll").c_str(), nullptr);
    layout.Place(L"install");
    EXPECT_EQ(WyCommonLib::SelectLibraryPath(search), layout.Expected(L"install"));
}

// Stand-in for an export, to see the override in use.
BOOL WINAPI FakeIsVista() { return 77; }

TEST(WyCommonLoader, LoadsTheLibraryBesideTheHostAndCachesExports) {
    FARPROC fn = WyCommonLib::GetFunc("WyIsVistaSystem");
    ASSERT_NE(fn, nullptr) << "WyCommon.dll missing beside the tests";
    EXPECT_TRUE(CommonTest::SamePath(WyCommonLib::GetLoadedPath(),
                                     WyTest::ExeFolder() + L"\\WyCommon.dll"));
    EXPECT_EQ(reinterpret_cast<FARPROC>(WyCommonLib::WyIsVistaSystemFn()), fn);
    EXPECT_EQ(WyCommonLib::GetFunc("NoSuchExport"), nullptr);
}

TEST(WyCommonLoader, ThreadsRacingTheFirstLookupShareOneLoad) {
    const int kThreads = 8;
    FARPROC seen[kThreads] = {};
    HANDLE threads[kThreads];
    struct Thread {
        static DWORD WINAPI Run(void* out) {
            *static_cast<FARPROC*>(out) =
                reinterpret_cast<FARPROC>(WyCommonLib::WyGetSweepkitBuildVersionFn());
            return 0;
        }
    };
    for (int i = 0; i < kThreads; ++i)
        threads[i] = CreateThread(nullptr, 0, Thread::Run, &seen[i], 0, nullptr);
    WaitForMultipleObjects(kThreads, threads, TRUE, 30000);
    for (int i = 0; i < kThreads; ++i) {
        CloseHandle(threads[i]);
        EXPECT_NE(seen[i], nullptr);
        EXPECT_EQ(seen[i], seen[0]);
    }
    HMODULE module = GetModuleHandleW(L"WyCommon.dll");
    EXPECT_TRUE(CommonTest::SamePath(WyCommonLib::GetLoadedPath(),
                                     WyTest::ExeFolder() + L"\\WyCommon.dll"));
    EXPECT_NE(module, nullptr);
}

TEST(WyCommonLoader, OverrideReplacesOrRemovesAnExportUntilCleared) {
    FARPROC real = WyCommonLib::GetFunc("WyIsVistaSystem");
    ASSERT_NE(real, nullptr);
    {
        WyCommonLib::ScopedExportOverride fake("WyIsVistaSystem",
                                               reinterpret_cast<FARPROC>(&FakeIsVista));
        EXPECT_EQ(WyCommonLib::WyIsVistaSystemFn()(), 77);
        EXPECT_EQ(WyCommonLib::GetFunc("WyIsVistaSystem"),
                  reinterpret_cast<FARPROC>(&FakeIsVista));
        WyCommonLib::SetExportOverrideForTest("WyGetDebugMode", nullptr);
        EXPECT_EQ(WyCommonLib::WyGetDebugModeFn(), nullptr);
        EXPECT_EQ(WyCommonLib::GetFunc("WyGetDebugMode"), nullptr);
        WyCommonLib::ClearExportOverrideForTest("WyGetDebugMode");
        EXPECT_NE(WyCommonLib::WyGetDebugModeFn(), nullptr);
    }
    EXPECT_EQ(reinterpret_cast<FARPROC>(WyCommonLib::WyIsVistaSystemFn()), real);
    WyCommonLib::SetExportOverrideForTest("WyFindClose", nullptr);
    WyCommonLib::ClearExportOverridesForTest();
    EXPECT_NE(WyCommonLib::WyFindCloseFn(), nullptr);
}

// The child host in a folder of its own with the stand-in log library, so its log lines can be
// read; the working folder is another temporary folder.
class LoaderChild : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CommonTest::CopyTo(CommonTest::ChildHost(), m_host / L"WyLogChild.exe"));
        ASSERT_TRUE(CommonTest::CopyTo(CommonTest::FaultLogLibrary(), m_host / L"WyLogEx.dll"));
    }
    WyTest::ProcessResult Run(const wchar_t* mode) {
        return CommonTest::RunChild(m_host / L"WyLogChild.exe", mode, m_cwd.path());
    }
    // A loadable DLL that is not the common library: it has none of its exports.
    bool PlantForeignLibrary(const std::wstring& path) {
        return CommonTest::CopyTo(CommonTest::FaultLogLibrary(), path);
    }
    std::vector<std::string> Writes() {
        std::vector<std::string> writes;
        for (const std::string& line : CallLines(m_host.path()))
            if (line.compare(0, 5, "Write") == 0) writes.push_back(line);
        return writes;
    }

    WyTest::TempDir m_host{L"loaderhost"};
    WyTest::TempDir m_cwd{L"loadercwd"};
};

// Two lookups in a row share one failed search and one log line; once the retry window has
// passed (on the loader's clock, moved by the child) the next lookup searches and logs again.
TEST_F(LoaderChild, FailedLoadIsLoggedOncePerSearchAndRetriedAfterTheWindow) {
    ASSERT_TRUE(WyTest::WriteFileBytes(m_host / L"WyCommon.dll", "not a library"));
    std::string expected = "function=WyCommonLib::GetFunc | Load WyCommon.dll failed, path=" +
                           WyTest::ToUtf8(m_host / L"WyCommon.dll");
    const struct {
        const wchar_t* mode;
        size_t searches;
    } cases[] = {{L"common", 1}, {L"common-later", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(WyTest::ToUtf8(c.mode));
        DeleteFileW((m_host / L"calls.txt").c_str());
        WyTest::ProcessResult run = Run(c.mode);
        ASSERT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_NE(run.output.find("export=0 path=\nexport=0 path=\n"), std::string::npos)
            << run.output;
        std::vector<std::string> writes = Writes();
        EXPECT_EQ(writes.size(), c.searches);
        for (const std::string& write : writes)
            EXPECT_NE(write.find(expected), std::string::npos) << write;
    }
}

TEST_F(LoaderChild, MissingExportIsLoggedByName) {
    ASSERT_TRUE(PlantForeignLibrary(m_host / L"WyCommon.dll"));
    WyTest::ProcessResult run = Run(L"common");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    std::string path = WyTest::ToUtf8(m_host / L"WyCommon.dll");
    EXPECT_NE(run.output.find("export=0 path=" + path), std::string::npos) << run.output;
    std::vector<std::string> writes = Writes();
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_TRUE(AnyContains(writes, "| Get function \"WyIsVistaSystem\" address failed."));
    EXPECT_FALSE(AnyContains(writes, "Load WyCommon.dll failed"));
}

TEST_F(LoaderChild, LibraryPlantedInTheCurrentFolderIsNotLoaded) {
    ASSERT_TRUE(PlantForeignLibrary(m_cwd / L"WyCommon.dll"));
    // The plain bare-name load would take it: the plant is within reach.
    WyTest::ProcessResult plain = Run(L"plain");
    EXPECT_NE(plain.output.find("plain=" + WyTest::ToUtf8(m_cwd / L"WyCommon.dll")),
              std::string::npos)
        << plain.output;

    WyTest::ProcessResult run = Run(L"common");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("export=0 path=\nexport=0 path=\n"), std::string::npos)
        << run.output;
    EXPECT_TRUE(AnyContains(Writes(), "| Load WyCommon.dll failed, path=WyCommon.dll"));

    // The fallback for systems without the search flags keeps it out as well, but does take
    // the host's own folder.
    WyTest::ProcessResult fallback = Run(L"fallback");
    EXPECT_NE(fallback.output.find("fallback=\n"), std::string::npos) << fallback.output;
    ASSERT_TRUE(PlantForeignLibrary(m_host / L"WyCommon.dll"));
    fallback = Run(L"fallback");
    EXPECT_NE(fallback.output.find("fallback=" + WyTest::ToUtf8(m_host / L"WyCommon.dll")),
              std::string::npos)
        << fallback.output;
}

}  // namespace
