// InstallDirTest.cpp: the install folder from the machine key, as the library searches use it.
// HKEY_LOCAL_MACHINE of this process is pointed at a scratch key, so nothing machine-wide is
// touched.
#include <gtest/gtest.h>

#include "Common/LogExHolder.h"
#include "Common/ProcessUtils.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "UniqueHandle.h"
#include "CommonTestKit.h"
#include "support/PredefKeyOverride.h"

namespace {

const wchar_t kProductKey[] = L"SOFTWARE\\Halvorn\\Sweepkit";

class InstallDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_machine.active()); }

    void SetInstallDir(const std::wstring& value) {
        ASSERT_TRUE(m_machine.SetString(kProductKey, L"InstallDir", value));
    }

    WyTest::CPredefKeyOverride m_machine{HKEY_LOCAL_MACHINE};
    WyTest::TempDir m_dir{L"installdir"};
};

TEST_F(InstallDirTest, ReadOnlyWhenSetAndNotEmpty) {
    wchar_t folder[MAX_PATH] = L"untouched";
    EXPECT_FALSE(ReadInstallDir(folder));
    SetInstallDir(L"");
    EXPECT_FALSE(ReadInstallDir(folder));
    SetInstallDir(std::wstring(300, L'x'));  // more than the 520 bytes read
    EXPECT_FALSE(ReadInstallDir(folder));
    EXPECT_STREQ(folder, L"untouched");
    SetInstallDir(L"C:\\Program Files\\Sweepkit");
    ASSERT_TRUE(ReadInstallDir(folder));
    EXPECT_STREQ(folder, L"C:\\Program Files\\Sweepkit");
}

// One rule for every reader: the engine's search and WyCommon.dll's export give the same folder
// for each form of the value and refuse the same ones (where the library then answers its own
// folder).
TEST_F(InstallDirTest, EngineAndCommonLibraryReadTheValueAlike) {
    UniqueModule common(LoadLibraryW((WyTest::ExeFolder() + L"\\WyCommon.dll").c_str()));
    ASSERT_TRUE(common);
    typedef BOOL(WINAPI * GetInstallDirFn)(wchar_t*, DWORD);
    auto libraryRead = reinterpret_cast<GetInstallDirFn>(
        reinterpret_cast<void*>(GetProcAddress(common.get(), "WyGetInstallDir")));
    ASSERT_NE(libraryRead, nullptr);

    struct Row {
        const wchar_t* value;
        DWORD type;
        const wchar_t* folder;  // nullptr: refused
    };
    const Row rows[] = {
        {L"C:\\Program Files\\Sweepkit", REG_SZ, L"C:\\Program Files\\Sweepkit"},
        {L"C:\\Program Files\\Sweepkit\\\\", REG_SZ, L"C:\\Program Files\\Sweepkit"},
        {L"D:\\", REG_SZ, L"D:\\"},  // a drive root keeps its backslash
        {L"%SystemDrive%\\Sweepkit", REG_EXPAND_SZ, L"C:\\Sweepkit"},
        {L"", REG_SZ, nullptr},
        {L"C:\\Sweepkit", REG_MULTI_SZ, nullptr},  // not a folder name
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WyTest::ToUtf8(row.value));
        ASSERT_TRUE(m_machine.SetString(kProductKey, L"InstallDir", row.value, row.type));
        wchar_t engine[MAX_PATH] = L"untouched";
        wchar_t library[MAX_PATH + 1] = {};
        ASSERT_TRUE(libraryRead(library, MAX_PATH + 1));
        if (row.folder) {
            ASSERT_TRUE(ReadInstallDir(engine));
            EXPECT_STREQ(engine, row.folder);
            EXPECT_STREQ(library, row.folder);
        } else {
            EXPECT_FALSE(ReadInstallDir(engine));
            EXPECT_STREQ(engine, L"untouched");
            EXPECT_EQ(lstrcmpiW(library, WyTest::ExeFolder().c_str()), 0);
        }
    }
}

TEST_F(InstallDirTest, BothSearchesFallBackToTheInstallFolder) {
    std::wstring host = m_dir / L"host";
    std::wstring install = m_dir / L"install";
    CreateDirectoryW(host.c_str(), nullptr);
    CreateDirectoryW(install.c_str(), nullptr);
    ASSERT_TRUE(CommonTest::CopyTo(CommonTest::FaultLogLibrary(), install + L"\\WyLogEx.dll"));
    ASSERT_TRUE(WyTest::WriteFileBytes(install + L"\\WyCommon.dll", "MZ"));
    SetInstallDir(install);

    EXPECT_EQ(WyCommonLib::ProcessLibrarySearch().installFolder(), install);

    LogExHolder holder = {};
    holder.BuildFrom(host.c_str(), nullptr);
    ASSERT_NE(holder.m_pLog, nullptr);
    EXPECT_STREQ(holder.m_szDir, install.c_str());
    EXPECT_EQ(CommonTest::CountStartingWith(CommonTest::CallLines(install), "Init"), 1);
    HMODULE module = GetModuleHandleW((install + L"\\WyLogEx.dll").c_str());
    if (module) FreeLibrary(module);
}

}  // namespace
