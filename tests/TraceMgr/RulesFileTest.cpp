// RulesFileTest.cpp: the default rules file in the suite's data folder, through a register
// module of the test's own that points the data folder at a temporary one; a link in its place.
#include <gtest/gtest.h>

#include <memory>

#include "Common/WyCommonlib/WyCommon.h"
#include "IWyRegisterModule.h"
#include "RulesTestKit.h"
#include "support/ScopedUnixLink.h"
#include "support/TestSupport.h"

using namespace RulesTest;

namespace {

// Answers GetDataDir and CanDeleteFile as the test sets them; the other slots are not used here.
class CTestRegister : public IWyRegisterModule {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRef; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_nRef; }  // lives in the test
    DWORD STDMETHODCALLTYPE GetBuildVersion() override { return 1; }
    BOOL STDMETHODCALLTYPE GetInstallDir(std::wstring*) override { return FALSE; }
    BOOL STDMETHODCALLTYPE GetCommonDataRoot(std::wstring*) override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsDebugMode() override { return FALSE; }
    BOOL STDMETHODCALLTYPE GetSkipListPath(std::wstring*) override { return FALSE; }
    void STDMETHODCALLTYPE NotifyRegValueClean(const wchar_t*, const wchar_t*, DWORD) override {}
    DWORD STDMETHODCALLTYPE GetNotifiedRegValueCount() override { return 0; }
    BOOL STDMETHODCALLTYPE GetNotifiedRegValue(DWORD, std::wstring*, std::wstring*) override {
        return FALSE;
    }
    void STDMETHODCALLTYPE OnCleanPrepared() override {}
    BOOL STDMETHODCALLTYPE CanDeleteFile(const wchar_t* path) override {
        m_strAskedToDelete = path ? path : L"";
        return m_bCanDelete;
    }
    DWORD STDMETHODCALLTYPE GetCleanPreparedCount() override { return 0; }
    BOOL STDMETHODCALLTYPE GetDataDir(std::wstring* dir) override {
        if (!m_bHasDataDir) return FALSE;
        *dir = m_strDataDir;
        return TRUE;
    }

    ULONG m_nRef = 0;
    std::wstring m_strDataDir;
    BOOL m_bHasDataDir = TRUE;
    BOOL m_bCanDelete = TRUE;
    std::wstring m_strAskedToDelete;
};

CTestRegister* g_register = nullptr;

HRESULT WINAPI GetTestRegister(IWyRegisterModule** out) {
    *out = g_register;
    if (g_register) g_register->AddRef();
    return S_OK;
}

class RulesFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_register = &m_register;
        m_register.m_strDataDir = m_dir / L"data\\sub";  // made on demand
        m_override.reset(new WyCommonLib::ScopedExportOverride(
            "WyRegisterGetModule", WyCommonLib::AsFarProc(&GetTestRegister)));
    }
    // Each test makes its managers after SetUp, so that they take the register module set up.

    // Without a rules-file path both calls fail and leave the out flag alone.
    void ExpectNoRulesFile() {
        ManagerHolder<> mgr;
        BOOL exists = 2;
        EXPECT_FALSE(mgr->IsRulesFileExist(&exists));
        EXPECT_EQ(2, exists);
        EXPECT_FALSE(mgr->DeleteRulesFile());
        mgr.Release();
    }
    void TearDown() override {
        m_override.reset();
        g_register = nullptr;
    }
    std::wstring RulesPath() const { return m_register.m_strDataDir + L"\\TraceClearReg.xml"; }

    WyTest::TempDir m_dir{L"rulesfile"};
    CTestRegister m_register;
    std::unique_ptr<WyCommonLib::ScopedExportOverride> m_override;
};

}  // namespace

TEST_F(RulesFileTest, TellsWhetherTheFileExistsAndDeletesItWhenAllowed) {
    ManagerHolder<> mgr;
    BOOL exists = 2;
    ASSERT_TRUE(mgr->IsRulesFileExist(&exists));
    EXPECT_FALSE(exists);
    // The data folder is made on the way.
    const DWORD attributes = GetFileAttributesW(m_register.m_strDataDir.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));

    ASSERT_TRUE(WyTest::WriteFileBytes(RulesPath(), "<trace/>"));
    ASSERT_TRUE(mgr->IsRulesFileExist(&exists));
    EXPECT_TRUE(exists);

    m_register.m_bCanDelete = FALSE;
    EXPECT_FALSE(mgr->DeleteRulesFile());
    EXPECT_EQ(RulesPath(), m_register.m_strAskedToDelete);
    EXPECT_TRUE(WyTest::FileExists(RulesPath()));

    m_register.m_bCanDelete = TRUE;
    EXPECT_TRUE(mgr->DeleteRulesFile());
    EXPECT_FALSE(WyTest::FileExists(RulesPath()));
    EXPECT_TRUE(mgr->DeleteRulesFile());  // already gone: the deletion is not checked
    mgr.Release();
    EXPECT_EQ(0u, m_register.m_nRef);
}

TEST_F(RulesFileTest, TheBackslashIsAddedEvenAfterOne) {
    m_register.m_strDataDir = m_dir.path() + L"\\";
    ManagerHolder<> mgr;
    EXPECT_TRUE(mgr->DeleteRulesFile());
    EXPECT_EQ(m_dir.path() + L"\\\\TraceClearReg.xml", m_register.m_strAskedToDelete);
    mgr.Release();
}

TEST_F(RulesFileTest, WithoutADataFolderNothingIsKnown) {
    m_register.m_bHasDataDir = FALSE;
    ExpectNoRulesFile();
    EXPECT_TRUE(m_register.m_strAskedToDelete.empty());
}

TEST_F(RulesFileTest, WithoutTheFolderMakerNothingIsKnown) {
    WyCommonLib::ScopedExportOverride noCreateDir("WyNvCreateDir", nullptr);
    ExpectNoRulesFile();
}

TEST_F(RulesFileTest, WithoutARegisterModuleNothingIsKnown) {
    WyCommonLib::ScopedExportOverride noRegister("WyRegisterGetModule", nullptr);
    ExpectNoRulesFile();
}

// A rules file whose name is a Unix link to a file elsewhere: the link and its target stay, and
// the manager says the file was not deleted.
TEST_F(RulesFileTest, ARulesFileThatIsALinkIsLeftWithItsTarget) {
    WyTest::TempDir outside(L"victim");
    const std::wstring victim = outside / L"victim.xml";
    ASSERT_TRUE(WyTest::WriteFileBytes(victim, "<victim/>"));
    m_register.m_strDataDir = m_dir.path();
    WyTest::ScopedUnixLink link(RulesPath(), victim);
    ASSERT_TRUE(link.made());
    ManagerHolder<> mgr;
    EXPECT_FALSE(mgr->DeleteRulesFile());
    mgr.Release();
    EXPECT_TRUE(WyTest::FileExists(victim));
    EXPECT_TRUE(link.IsIntact());
}
