// RulesFileLinkTest.cpp: deleting the default rules file when the name in the data folder is a
// Unix link to a file elsewhere: the link and its target stay, and the manager says so.
#include <gtest/gtest.h>

#include <memory>

#include "Common/WyCommonlib/WyCommon.h"
#include "IWyRegisterModule.h"
#include "TraceMgr/TraceItemMgr.h"
#include "support/ScopedUnixLink.h"
#include "support/TestSupport.h"

namespace {

// A register module whose data folder is the test's own and whose guard allows every deletion,
// so that the manager's own deletion is what is tried.
class CLinkTestRegister : public IWyRegisterModule {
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
    BOOL STDMETHODCALLTYPE CanDeleteFile(const wchar_t*) override { return TRUE; }
    DWORD STDMETHODCALLTYPE GetCleanPreparedCount() override { return 0; }
    BOOL STDMETHODCALLTYPE GetDataDir(std::wstring* dir) override {
        *dir = m_strDataDir;
        return TRUE;
    }

    ULONG m_nRef = 0;
    std::wstring m_strDataDir;
};

CLinkTestRegister* g_linkRegister = nullptr;

HRESULT WINAPI GetLinkTestRegister(IWyRegisterModule** out) {
    *out = g_linkRegister;
    if (g_linkRegister) g_linkRegister->AddRef();
    return S_OK;
}

TEST(RulesFileLinkTest, ARulesFileThatIsALinkIsLeftWithItsTarget) {
    WyTest::TempDir data(L"rulesdata");
    WyTest::TempDir outside(L"victim");
    const std::wstring victim = outside / L"victim.xml";
    ASSERT_TRUE(WyTest::WriteFileBytes(victim, "<victim/>"));
    CLinkTestRegister reg;
    reg.m_strDataDir = data.path();
    g_linkRegister = &reg;
    WyCommonLib::ScopedExportOverride override(
        "WyRegisterGetModule", WyCommonLib::AsFarProc(&GetLinkTestRegister));
    WyTest::ScopedUnixLink link(data / L"TraceClearReg.xml", victim);
    ASSERT_TRUE(link.made());

    CTraceItemMgr* mgr = new CTraceItemMgr;
    mgr->AddRef();
    EXPECT_FALSE(mgr->DeleteRulesFile());
    mgr->Release();
    g_linkRegister = nullptr;
    EXPECT_TRUE(WyTest::FileExists(victim));
    EXPECT_TRUE(link.IsIntact());
}

}  // namespace
