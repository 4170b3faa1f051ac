// InstallDirTest.cpp: the install folder from the machine key, as the library searches use it.
// HKEY_LOCAL_MACHINE of this process is pointed at a scratch key, so nothing machine-wide is
// touched.
#include <gtest/gtest.h>

#include "Common/LogExHolder.h"
#include "Common/ProcessUtils.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "common/CommonTestKit.h"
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
