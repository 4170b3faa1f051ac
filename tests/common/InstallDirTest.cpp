// InstallDirTest.cpp: the install folder from the machine key, as the library searches use it.
// HKEY_LOCAL_MACHINE of this process is pointed at a scratch key, so nothing machine-wide is
// touched.
#include <gtest/gtest.h>

#include "Common/LogExHolder.h"
#include "Common/ProcessUtils.h"
#include "Common/UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "common/CommonTestKit.h"

namespace {

const wchar_t kProductKey[] = L"SOFTWARE\\Halvorn\\Sweepkit";

class InstallDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(m_scratch.key(), L"machine", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, m_machine.put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_machine.get()), ERROR_SUCCESS);
    }
    void TearDown() override { RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr); }

    void SetInstallDir(const std::wstring& value) {
        UniqueKey key;
        ASSERT_EQ(RegCreateKeyExW(m_machine.get(), kProductKey, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, key.put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key.get(), L"InstallDir", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    WyTest::ScratchKey m_scratch{L"installdir"};
    UniqueKey m_machine;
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
