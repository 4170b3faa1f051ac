// RegisterModuleTest.cpp: the register module of WyCommon.dll through its interface: identity
// and counting, folders, the delete guard and the records of a clean.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <thread>
#include <vector>

#include "IWyRegisterModule.h"
#include "WyCommonApi.h"
#include "SuiteLibrary.h"
#include "support/TestSupport.h"

namespace {

std::wstring CommonAppData() {
    wchar_t path[MAX_PATH + 1] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

class RegisterModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_lib.loaded());
        auto getModule = WY_SUITE_FN(m_lib, WyRegisterGetModule);
        ASSERT_NE(getModule, nullptr);
        ASSERT_EQ(getModule(&m_module), S_OK);
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override {
        if (m_module) m_module->Release();
    }

    WyTest::CSuiteLibrary m_lib{L"WyCommon.dll"};
    IWyRegisterModule* m_module = nullptr;
};

TEST_F(RegisterModuleTest, InterfaceIdentityAndCounting) {
    void* same = nullptr;
    EXPECT_EQ(m_module->QueryInterface(IID_IWyRegisterModule, &same), S_OK);
    EXPECT_EQ(same, m_module);
    void* unknown = nullptr;
    EXPECT_EQ(m_module->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, m_module);
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_module->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(m_module->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    // Ours (SetUp) plus the two from QueryInterface.
    EXPECT_EQ(m_module->AddRef(), 4u);
    EXPECT_EQ(m_module->Release(), 3u);
    EXPECT_EQ(m_module->Release(), 2u);
    EXPECT_EQ(m_module->Release(), 1u);
    EXPECT_EQ(m_module->Release(), 0u);
    // An extra Release neither wraps the count nor breaks the object.
    EXPECT_EQ(m_module->Release(), 0u);
    std::wstring dir;
    EXPECT_TRUE(m_module->GetDataDir(&dir));
    m_module = nullptr;

    auto getModule = WY_SUITE_FN(m_lib, WyRegisterGetModule);
    EXPECT_EQ(getModule(nullptr), E_POINTER);
    IWyRegisterModule* again = nullptr;
    ASSERT_EQ(getModule(&again), S_OK);
    EXPECT_EQ(again->Release(), 0u);
}

// The engine reaches the module by table position only; these five positions are the contract
// with the suite's own library.
TEST_F(RegisterModuleTest, EngineSlotsSitAtTheirPositions) {
    typedef ULONG(STDMETHODCALLTYPE * ReleaseFn)(void*);
    typedef void(STDMETHODCALLTYPE * NotifyFn)(void*, const wchar_t*, const wchar_t*, DWORD);
    typedef void(STDMETHODCALLTYPE * PreparedFn)(void*);
    typedef BOOL(STDMETHODCALLTYPE * CanDeleteFn)(void*, const wchar_t*);
    typedef BOOL(STDMETHODCALLTYPE * DataDirFn)(void*, std::wstring*);

    std::wstring data;
    ASSERT_TRUE(WyTest::MethodAt<DataDirFn>(m_module, 14)(m_module, &data));
    EXPECT_EQ(data, CommonAppData() + L"\\Halvorn\\Sweepkit");
    auto canDelete = WyTest::MethodAt<CanDeleteFn>(m_module, 12);
    EXPECT_TRUE(canDelete(m_module, (data + L"\\TraceClearReg.xml").c_str()));
    EXPECT_FALSE(canDelete(m_module, L"C:\\windows\\win.ini"));

    const DWORD prepared = m_module->GetCleanPreparedCount();
    WyTest::MethodAt<PreparedFn>(m_module, 11)(m_module);
    EXPECT_EQ(m_module->GetCleanPreparedCount(), prepared + 1);
    WyTest::MethodAt<NotifyFn>(m_module, 8)(m_module, L"HKCU\\Software\\Slot", L"value", 0);
    std::wstring path, value;
    ASSERT_EQ(m_module->GetNotifiedRegValueCount(), 1u);
    ASSERT_TRUE(m_module->GetNotifiedRegValue(0, &path, &value));
    EXPECT_EQ(path + L"|" + value, L"HKCU\\Software\\Slot|value");
    m_module->OnCleanPrepared();

    // Slot 15 of the counted interface takes the name with its length, a NUL among it too.
    typedef void(STDMETHODCALLTYPE * CountedFn)(void*, const wchar_t*, const wchar_t*, DWORD,
                                                DWORD);
    void* counted = nullptr;
    ASSERT_EQ(S_OK, m_module->QueryInterface(IID_IWyRegisterModule2, &counted));
    EXPECT_EQ(counted, m_module);
    WyTest::MethodAt<CountedFn>(counted, 15)(counted, L"HKCU\\Software\\Slot", L"a\0b", 3, 0);
    ASSERT_TRUE(m_module->GetNotifiedRegValue(0, &path, &value));
    EXPECT_TRUE(value == std::wstring(L"a\0b", 3));
    m_module->Release();
    m_module->OnCleanPrepared();

    const ULONG count = m_module->AddRef();
    EXPECT_EQ(WyTest::MethodAt<ReleaseFn>(m_module, 2)(m_module), count - 1);
}

TEST_F(RegisterModuleTest, FoldersAndSettings) {
    const std::wstring root = CommonAppData();
    std::wstring dir;
    ASSERT_TRUE(m_module->GetDataDir(&dir));
    EXPECT_EQ(dir, root + L"\\Halvorn\\Sweepkit");
    ASSERT_TRUE(m_module->GetCommonDataRoot(&dir));
    EXPECT_EQ(dir, root);
    ASSERT_TRUE(m_module->GetSkipListPath(&dir));
    EXPECT_EQ(dir, root + L"\\HALVORN\\SWEEPKIT\\tracelist.drt");

    EXPECT_EQ(m_module->GetBuildVersion(), WY_SUITE_FN(m_lib, WyGetSweepkitBuildVersion)());
    wchar_t install[MAX_PATH] = {};
    ASSERT_TRUE(WY_SUITE_FN(m_lib, WyGetInstallDir)(install, MAX_PATH));
    ASSERT_TRUE(m_module->GetInstallDir(&dir));
    EXPECT_EQ(dir, install);
    EXPECT_EQ(m_module->IsDebugMode(), WY_SUITE_FN(m_lib, WyGetDebugMode)());
    EXPECT_FALSE(m_module->GetDataDir(nullptr));
}

TEST_F(RegisterModuleTest, CanDeleteOnlyFilesStrictlyInsideTheDataFolder) {
    std::wstring data;
    ASSERT_TRUE(m_module->GetDataDir(&data));
    // A folder inside the data folder is refused even though its path is inside.
    const std::wstring folderName = WyTest::UniqueName(L"candelete");
    const std::wstring folderInside = data + L"\\" + folderName;
    ASSERT_TRUE(WY_SUITE_FN(m_lib, WyNvCreateDir)(folderInside.c_str()));
    std::wstring upper = data;
    CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    std::wstring slashes = data;
    for (wchar_t& ch : slashes)
        if (ch == L'\\') ch = L'/';

    struct Case {
        std::wstring path;
        BOOL allowed;
    } cases[] = {
        {data + L"\\TraceClearReg.xml", TRUE},
        {data + L"\\\\TraceClearReg.xml", TRUE},  // the engine's doubled separator
        {data + L"\\sub\\deeper\\file.dat", TRUE},
        {upper + L"\\TRACECLEARREG.XML", TRUE},
        {slashes + L"/TraceClearReg.xml", TRUE},
        {data + L"\\sub\\..\\TraceClearReg.xml", TRUE},
        {data + L"\\.\\TraceClearReg.xml", TRUE},
        {data + L"\\..\\escape.xml", FALSE},
        {data + L"\\sub\\..\\..\\escape.xml", FALSE},
        {data + L"\\..\\..\\..\\windows\\win.ini", FALSE},
        {data, FALSE},
        {data + L"\\", FALSE},
        {data + L"\\.", FALSE},
        {data + L"\\sub\\..", FALSE},
        {data + L"\\" + folderName, FALSE},
        {data + L"2\\TraceClearReg.xml", FALSE},  // a sibling whose name starts the same
        {data.substr(0, data.size() - 1) + L"\\TraceClearReg.xml", FALSE},
        {L"C:\\windows\\win.ini", FALSE},
        {L"TraceClearReg.xml", FALSE},
        {L"Halvorn\\Sweepkit\\TraceClearReg.xml", FALSE},
        {data.substr(2) + L"\\TraceClearReg.xml", FALSE},  // drive-relative "\ProgramData\..."
        {L"", FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_module->CanDeleteFile(c.path.c_str()), c.allowed) << std::string(
            WyTest::ToUtf8(c.path));
    EXPECT_FALSE(m_module->CanDeleteFile(nullptr));
    RemoveDirectoryW(folderInside.c_str());
}

TEST_F(RegisterModuleTest, RecordsAnnouncedValuesPerClean) {
    const DWORD prepared = m_module->GetCleanPreparedCount();
    m_module->OnCleanPrepared();
    EXPECT_EQ(m_module->GetCleanPreparedCount(), prepared + 1);
    EXPECT_EQ(m_module->GetNotifiedRegValueCount(), 0u);

    m_module->NotifyRegValueClean(L"HKEY_CURRENT_USER\\Software\\A", L"one", 0);
    m_module->NotifyRegValueClean(L"HKCU\\Software\\B", nullptr, 0);
    m_module->NotifyRegValueClean(nullptr, L"ignored", 0);
    ASSERT_EQ(m_module->GetNotifiedRegValueCount(), 2u);
    std::wstring path, value;
    ASSERT_TRUE(m_module->GetNotifiedRegValue(0, &path, &value));
    EXPECT_EQ(path, L"HKEY_CURRENT_USER\\Software\\A");
    EXPECT_EQ(value, L"one");
    ASSERT_TRUE(m_module->GetNotifiedRegValue(1, &path, &value));
    EXPECT_EQ(path, L"HKCU\\Software\\B");
    EXPECT_EQ(value, L"");
    path = L"untouched";
    EXPECT_FALSE(m_module->GetNotifiedRegValue(2, &path, &value));
    EXPECT_EQ(path, L"untouched");
    EXPECT_TRUE(m_module->GetNotifiedRegValue(0, nullptr, nullptr));

    // The next clean starts a new list.
    m_module->OnCleanPrepared();
    EXPECT_EQ(m_module->GetNotifiedRegValueCount(), 0u);
    EXPECT_EQ(m_module->GetCleanPreparedCount(), prepared + 2);
}

TEST_F(RegisterModuleTest, ConcurrentAnnouncementsAreAllKept) {
    m_module->OnCleanPrepared();
    const int kThreads = 8, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                std::wstring value = std::to_wstring(t) + L"-" + std::to_wstring(i);
                m_module->NotifyRegValueClean(L"HKCU\\Software\\Concurrent", value.c_str(), 0);
                m_module->GetNotifiedRegValueCount();
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(m_module->GetNotifiedRegValueCount(), static_cast<DWORD>(kThreads * kEach));
    m_module->OnCleanPrepared();
}

}  // namespace
