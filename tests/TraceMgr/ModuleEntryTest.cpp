// ModuleEntryTest.cpp: NvGetModule and the manager's IUnknown, through the shipped DLL and
// through the same entry source built into this test (where live managers can be counted).
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "UniqueHandle.h"
#include "IWyRegisterModule.h"
#include "TraceMgr/TraceItemMgr.h"
#include "WyTraceClear.h"
#include "support/TestSupport.h"

namespace {

// {BF41AABE-4135-476B-80C4-8DA4552899FD}: IID_ITraceItemMgr with its last byte changed.
const IID kNearMiss = {0xBF41AABE, 0x4135, 0x476B, {0x80, 0xC4, 0x8D, 0xA4, 0x55, 0x28, 0x99, 0xFD}};
const IID kNull = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

struct EngineDll {
    EngineDll() {
        module.reset(LoadLibraryW((WyTest::ExeFolder() + L"\\WyTraceClearDll.dll").c_str()));
        if (module)
            getModule = reinterpret_cast<PFN_NvGetModule>(
                reinterpret_cast<void*>(GetProcAddress(module.get(), "NvGetModule")));
    }
    UniqueModule module;
    PFN_NvGetModule getModule = nullptr;
};

}  // namespace

TEST(ModuleEntry, DllHandsOutTheManagerAndCountsReferences) {
    EngineDll dll;
    ASSERT_TRUE(dll.module) << "build/bin/WyTraceClearDll.dll did not load";
    ASSERT_NE(dll.getModule, nullptr);

    void* pv = nullptr;
    ASSERT_EQ(dll.getModule(IID_ITraceItemMgr, &pv), S_OK);
    ASSERT_NE(pv, nullptr);
    ITraceItemMgr* mgr = static_cast<ITraceItemMgr*>(pv);

    // The caller holds the only reference; the count is seen at each step.
    EXPECT_EQ(mgr->AddRef(), 2u);
    EXPECT_EQ(mgr->AddRef(), 3u);
    EXPECT_EQ(mgr->Release(), 2u);
    EXPECT_EQ(mgr->Release(), 1u);

    // QueryInterface of its own identifier gives the same sub-object and one more reference.
    void* again = nullptr;
    EXPECT_EQ(mgr->QueryInterface(IID_ITraceItemMgr, &again), S_OK);
    EXPECT_EQ(again, pv);
    EXPECT_EQ(mgr->Release(), 1u);

    EXPECT_EQ(mgr->Release(), 0u);
}

TEST(ModuleEntry, DllRefusesEveryOtherInterface) {
    EngineDll dll;
    ASSERT_NE(dll.getModule, nullptr);
    for (const IID* iid : {&IID_IUnknown, &kNearMiss, &kNull, &IID_IWyRegisterModule}) {
        void* pv = reinterpret_cast<void*>(0x1234);
        EXPECT_EQ(dll.getModule(*iid, &pv), static_cast<HRESULT>(0x80004002));
        EXPECT_EQ(pv, nullptr);
    }
}

TEST(ModuleEntry, RefusedInterfaceLeavesNoManagerBehind) {
    const LONG before = CTraceItemMgr::LiveCount();
    for (const IID* iid : {&IID_IUnknown, &kNearMiss, &kNull}) {
        void* pv = reinterpret_cast<void*>(0x1234);
        EXPECT_EQ(NvGetModule(*iid, &pv), E_NOINTERFACE);
        EXPECT_EQ(pv, nullptr);
        EXPECT_EQ(CTraceItemMgr::LiveCount(), before);
    }
    // No out pointer to store into: refused rather than written through, and nothing kept.
    EXPECT_EQ(NvGetModule(IID_ITraceItemMgr, nullptr), E_POINTER);
    EXPECT_EQ(CTraceItemMgr::LiveCount(), before);
}

TEST(ModuleEntry, FinalReleaseDestroysTheManager) {
    const LONG before = CTraceItemMgr::LiveCount();
    void* pv = nullptr;
    ASSERT_EQ(NvGetModule(IID_ITraceItemMgr, &pv), S_OK);
    ITraceItemMgr* mgr = static_cast<ITraceItemMgr*>(pv);
    EXPECT_EQ(CTraceItemMgr::LiveCount(), before + 1);
    EXPECT_EQ(mgr->AddRef(), 2u);
    EXPECT_EQ(mgr->Release(), 1u);
    EXPECT_EQ(CTraceItemMgr::LiveCount(), before + 1);
    EXPECT_EQ(mgr->Release(), 0u);
    EXPECT_EQ(CTraceItemMgr::LiveCount(), before);
}

TEST(ModuleEntry, NewManagerStartsAtZeroWithAnEmptyRootGroup) {
    CTraceItemMgr* mgr = new CTraceItemMgr();
    ITraceItemMgr* host = mgr->AsHostInterface();
    EXPECT_EQ(host->AddRef(), 1u);
    EXPECT_EQ(host->AddRef(), 2u);
    EXPECT_EQ(host->Release(), 1u);

    TraceNode* root = nullptr;
    EXPECT_TRUE(host->GetRootNode(&root));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_strName, L"root");
    EXPECT_TRUE(root->m_bGroup);
    EXPECT_TRUE(root->m_mapChild.empty());
    EXPECT_EQ(host->Release(), 0u);
}

// A host may hand the manager to a thread of its own: references taken and dropped on two
// threads at once leave the count exact.
TEST(ModuleEntry, TwoThreadsOnOneManagerKeepItsCountExact) {
    void* pv = nullptr;
    ASSERT_EQ(NvGetModule(IID_ITraceItemMgr, &pv), S_OK);
    ITraceItemMgr* mgr = static_cast<ITraceItemMgr*>(pv);
    volatile LONG ready = 0;
    auto hammer = [&] {
        InterlockedIncrement(&ready);
        while (ready < 2) {
        }
        for (int i = 0; i < 200000; ++i) {
            mgr->AddRef();
            mgr->Release();
        }
    };
    std::thread first(hammer), second(hammer);
    first.join();
    second.join();
    EXPECT_EQ(mgr->AddRef(), 2u);
    EXPECT_EQ(mgr->Release(), 1u);
    EXPECT_EQ(mgr->Release(), 0u);
}
