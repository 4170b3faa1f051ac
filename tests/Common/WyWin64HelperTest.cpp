// WyWin64HelperTest.cpp: the 64-bit key question (QueryWin64KeyState) and the helper holder.
#include <gtest/gtest.h>

#include "Common/Basic/CommonDllInclude/WyWin64Helper.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "support/RegistryTestKit.h"

namespace {

using WyCommonLib::AsFarProc;
using WyCommonLib::ScopedExportOverride;

const BOOL kUntouched = 7;

struct KeyCase {
    std::wstring path;
    BOOL expectedResult;
    BOOL expectedState;  // kUntouched: not written
};

TEST(Win64KeyState, AnswersByTheKeysTwoViews) {
    WyTest::ScratchKey user(L"w64");
    RegTest::ViewScratchKey native(L"w64", KEY_WOW64_64KEY);
    const KeyCase cases[] = {
        {user.fullPath(), TRUE, TRUE},                        // HKCU\Software is shared
        {user.fullPath() + L"\\Missing\\Deeper", TRUE, TRUE}, // missing below a shared key
        {native.fullPath(), TRUE, FALSE},                     // only in the 64-bit view
        {L"HKEY_LOCAL_MACHINE\\Software\\" + WyTest::UniqueName(L"none"), TRUE, FALSE},
        {L"HKLM\\SOFTWARE", TRUE, FALSE},                     // redirected to Wow6432Node
        {L"HKEY_LOCAL_MACHINE\\SYSTEM", TRUE, TRUE},          // not redirected
        {L"HKEY_CLASSES_ROOT\\CLSID", FALSE, kUntouched},
        {L"HKEY_CURRENT_USER", FALSE, kUntouched},            // no "\"
        {L"", FALSE, kUntouched},
        {L"NOROOT\\Software", FALSE, kUntouched},
        {std::wstring(261, L'H') + L"\\Software", FALSE, kUntouched},
    };
    for (const KeyCase& c : cases) {
        BOOL state = kUntouched;
        EXPECT_EQ(c.expectedResult, QueryWin64KeyState(c.path.c_str(), &state))
            << WyTest::ToUtf8(c.path);
        EXPECT_EQ(c.expectedState, state) << WyTest::ToUtf8(c.path);
    }
}

int g_nDestroyCalls = 0;
WyWin64Helper::IWyWin64Helper* g_pDestroyed = nullptr;

WyWin64Helper::IWyWin64Helper* WINAPI CreateNothing() { return nullptr; }
BOOL WINAPI CountDestroy(WyWin64Helper::IWyWin64Helper* helper) {
    ++g_nDestroyCalls;
    g_pDestroyed = helper;
    return TRUE;
}

TEST(Win64KeyState, WithoutAHelperAWellFormedPathAnswersFalse) {
    WyTest::ScratchKey user(L"w64none");
    {
        ScopedExportOverride create("CreateWin64Helper", nullptr);
        BOOL state = TRUE;
        EXPECT_TRUE(QueryWin64KeyState(user.fullPath().c_str(), &state));
        EXPECT_FALSE(state);
    }
    ScopedExportOverride create("CreateWin64Helper", AsFarProc(&CreateNothing));
    ScopedExportOverride destroy("DestroyWin64Helper", AsFarProc(&CountDestroy));
    g_nDestroyCalls = 0;
    g_pDestroyed = reinterpret_cast<WyWin64Helper::IWyWin64Helper*>(1);
    BOOL state = TRUE;
    EXPECT_TRUE(QueryWin64KeyState(user.fullPath().c_str(), &state));
    EXPECT_FALSE(state);
    EXPECT_EQ(1, g_nDestroyCalls);  // handed back even though it is null
    EXPECT_EQ(nullptr, g_pDestroyed);
}

// An object of another class than the library's: calling it as the library's class would run
// whatever its table holds at that slot.
class CForeignHelper : public WyWin64Helper::IWyWin64Helper {
public:
    int calls = 0;
    BOOL Initialize() override { return ++calls, TRUE; }
    BOOL IsInitialized() override { return ++calls, TRUE; }
    BOOL IsWin64System() override { return ++calls, TRUE; }
    BOOL IsWoW64Process() override { return ++calls, TRUE; }
    BOOL DisableFsRedirection(PVOID*) override { return ++calls, TRUE; }
    BOOL RevertFsRedirection(PVOID) override { return ++calls, TRUE; }
    DWORD GetNativeSystemFolder(wchar_t*, DWORD) override { return ++calls, 1; }
    DWORD GetNativeProgramFilesFolder(wchar_t*, DWORD) override { return ++calls, 1; }
    DWORD GetNativeViewFlag() override { return ++calls, 1; }
    BOOL IsPathRedirected(const wchar_t*) override { return ++calls, TRUE; }
    DWORD GetProcessorArchitecture() override { return ++calls, 1; }
    BOOL Uninitialize() override { return ++calls, TRUE; }
    LONG Reg64CreateKey(HKEY, const wchar_t*, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, HKEY*,
                        DWORD*) override { return ++calls, 1; }
    LONG Reg64CloseKey(HKEY) override { return ++calls, 1; }
    LONG Reg64DeleteKey(HKEY, const wchar_t*) override { return ++calls, 1; }
    LONG Reg64DeleteValue(HKEY, const wchar_t*, const wchar_t*) override { return ++calls, 1; }
    LONG Reg64EnumValue(HKEY, const wchar_t*, DWORD, wchar_t*, DWORD*, DWORD*, BYTE*, DWORD*,
                        DWORD*) override { return ++calls, 1; }
    BOOL Reg64IsKeyExist(HKEY, const wchar_t*) override { return ++calls, TRUE; }
    LONG Reg64OpenKey(HKEY, const wchar_t*, DWORD, REGSAM, HKEY*) override { return ++calls, 1; }
    LONG Reg64SetString(HKEY, const wchar_t*, const wchar_t*) override { return ++calls, 1; }
    BOOL CheckKey(HKEY, const wchar_t*) override { return ++calls, TRUE; }
};

CForeignHelper g_foreign;
WyWin64Helper::IWyWin64Helper* WINAPI CreateForeign() { return &g_foreign; }

TEST(Win64KeyState, AnObjectOfAnotherClassCountsAsNone) {
    ScopedExportOverride create("CreateWin64Helper", AsFarProc(&CreateForeign));
    ScopedExportOverride destroy("DestroyWin64Helper", AsFarProc(&CountDestroy));
    g_foreign.calls = 0;
    BOOL state = TRUE;
    EXPECT_TRUE(QueryWin64KeyState(L"HKEY_CURRENT_USER\\Software", &state));
    EXPECT_FALSE(state);
    WyWin64Helper::CWyWin64Helper helper;
    EXPECT_EQ(0, helper.IsWoW64Process());
    EXPECT_EQ(0, helper.CheckKey(HKEY_CURRENT_USER, L"Software"));
    EXPECT_EQ(0, g_foreign.calls);
}

TEST(Win64Helper, TheLibrarysObjectAnswersThroughTheHolder) {
    WyWin64Helper::CWyWin64Helper helper;
    EXPECT_TRUE(helper.IsInitialized());  // Initialize ran at construction
    EXPECT_TRUE(helper.IsWoW64Process());
    EXPECT_EQ(static_cast<DWORD>(KEY_WOW64_64KEY), helper.GetNativeViewFlag());
    EXPECT_TRUE(helper.CheckKey(HKEY_CURRENT_USER, L"Software"));
    EXPECT_FALSE(helper.CheckKey(HKEY_LOCAL_MACHINE, L"Software\\NoSuchVendorWy"));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, helper.Reg64DeleteKey(HKEY_CURRENT_USER, L""));
}

}  // namespace
