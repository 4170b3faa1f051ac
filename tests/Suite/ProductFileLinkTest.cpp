// ProductFileLinkTest.cpp: the common library's files in the product's data folder. A list file
// that is a Unix link to a file elsewhere takes no append; the delete guard refuses a file that
// is a link, or that a folder link in the data folder places outside it.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>

#include "IWyRegisterModule.h"
#include "WyCommonApi.h"
#include "SuiteLibrary.h"
#include "support/ScopedUnixLink.h"
#include "support/TestSupport.h"

namespace {

std::wstring DataFolder() {
    wchar_t root[MAX_PATH + 1] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, root);
    const std::wstring folder = std::wstring(root) + L"\\Halvorn\\Sweepkit";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return folder;
}

class ProductFileLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_lib.loaded());
        ASSERT_TRUE(WyTest::WriteFileBytes(m_victim, kVictimText));
    }
    std::string VictimText() {
        std::string bytes = "<gone>";
        WyTest::ReadFileBytes(m_victim, &bytes);
        return bytes;
    }

    const std::string kVictimText = "victim's own text";
    WyTest::CSuiteLibrary m_lib{L"WyCommon.dll"};
    WyTest::TempDir m_outside{L"victim"};
    const std::wstring m_victim = m_outside / L"victim.txt";
    const std::wstring m_data = DataFolder();
};

TEST_F(ProductFileLinkTest, AListFileThatIsALinkTakesNoAppend) {
    auto add = WY_SUITE_FN(m_lib, AddSthToFile);
    ASSERT_NE(add, nullptr);
    const std::wstring name = L"\\" + WyTest::UniqueName(L"linklist") + L".drt";
    WyTest::ScopedUnixLink link(m_data + name, m_victim);
    ASSERT_TRUE(link.made());
    wchar_t work[MAX_PATH + 1] = {};
    EXPECT_FALSE(add(work, MAX_PATH, L"C:\\appended.txt", name.c_str(), TRUE));
    EXPECT_TRUE(kVictimText == VictimText()) << VictimText().size() << " bytes";
    EXPECT_TRUE(link.IsIntact());
}

TEST_F(ProductFileLinkTest, AListFileThatIsALinkHasNoLineRemoved) {
    auto remove = WY_SUITE_FN(m_lib, DelSthFromFile);
    ASSERT_NE(remove, nullptr);
    const std::wstring name = L"\\" + WyTest::UniqueName(L"linklist") + L".drt";
    WyTest::ScopedUnixLink link(m_data + name, m_victim);
    ASSERT_TRUE(link.made());
    wchar_t work[MAX_PATH + 1] = {};
    EXPECT_FALSE(remove(work, MAX_PATH, L"victim's own text", name.c_str(), TRUE));
    EXPECT_TRUE(kVictimText == VictimText()) << VictimText().size() << " bytes";
    EXPECT_TRUE(link.IsIntact());
}

TEST_F(ProductFileLinkTest, AListFileThatIsADanglingLinkMakesNoFileOutside) {
    auto add = WY_SUITE_FN(m_lib, AddSthToFile);
    ASSERT_NE(add, nullptr);
    const std::wstring name = L"\\" + WyTest::UniqueName(L"danglelist") + L".drt";
    const std::wstring missing = m_outside / L"missing.txt";
    WyTest::ScopedUnixLink link(m_data + name, missing);
    ASSERT_TRUE(link.made());
    wchar_t work[MAX_PATH + 1] = {};
    EXPECT_FALSE(add(work, MAX_PATH, L"C:\\appended.txt", name.c_str(), TRUE));
    EXPECT_FALSE(WyTest::FileExists(missing));
    EXPECT_TRUE(link.IsIntact());
}

TEST_F(ProductFileLinkTest, TheDeleteGuardRefusesWhatALinkPlacesOutsideTheDataFolder) {
    auto getModule = WY_SUITE_FN(m_lib, WyRegisterGetModule);
    ASSERT_NE(getModule, nullptr);
    IWyRegisterModule* module = nullptr;
    ASSERT_EQ(S_OK, getModule(&module));
    const std::wstring fileLink = m_data + L"\\" + WyTest::UniqueName(L"filelink") + L".xml";
    const std::wstring folderLink = m_data + L"\\" + WyTest::UniqueName(L"folderlink");
    const std::wstring real = m_data + L"\\" + WyTest::UniqueName(L"real") + L".xml";
    ASSERT_TRUE(WyTest::WriteFileBytes(real, "<trace/>"));
    WyTest::ScopedUnixLink toFile(fileLink, m_victim);
    WyTest::ScopedUnixLink toFolder(folderLink, m_outside.path());
    ASSERT_TRUE(toFile.made() && toFolder.made());

    EXPECT_FALSE(module->CanDeleteFile(fileLink.c_str()));
    EXPECT_FALSE(module->CanDeleteFile((folderLink + L"\\victim.txt").c_str()));
    EXPECT_TRUE(module->CanDeleteFile(real.c_str()));  // a real file beside them
    EXPECT_EQ(kVictimText, VictimText());
    module->Release();
    DeleteFileW(real.c_str());
}

}  // namespace
