// WyCommonFunctionsTest.cpp: the plain exports of WyCommon.dll: export names, system and
// product facts, folders, file listing and sizes, and opening registry key paths.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "UniqueHandle.h"
#include "WyCommonApi.h"
#include "support/PredefKeyOverride.h"
#include "SuiteLibrary.h"
#include "support/TestSupport.h"

namespace {

// Loads WyCommon.dll and calls its exports through pointers looked up by name, so the tests see
// just what another program would see. The settings tests first override a predefined registry
// root, then write values through that override and call the export again to see the change. The
// file tests work in a temporary folder and the registry key tests mostly in a scratch key. The
// failure cases also check what is left in the output buffer or handle, since callers may read it
// after a refusal.
const wchar_t kMachineKey[] = L"SOFTWARE\\Halvorn\\Sweepkit";
const wchar_t kUserKey[] = L"Software\\Halvorn\\Sweepkit";

// GoogleTest builds a new fixture object for each test, so m_lib is constructed anew every time. A
// failed ASSERT in SetUp keeps the test body from running, so no function pointer is fetched from
// a library that did not load.
class WyCommonTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_lib.loaded()) << WyTest::ToUtf8(m_lib.path()); }
    WyTest::CSuiteLibrary m_lib{L"WyCommon.dll"};
};

TEST_F(WyCommonTest, ExportsCarryPlainNames) {
    const char* names[] = {"WyGetSweepkitBuildVersion", "WyIsVistaSystem", "WyGetInstallDir",
                           "WyGetDebugMode", "WyNvCreateDir", "WyRegisterGetModule",
                           "WyFindFirstFile", "WyFindNextFile", "WyFindClose", "WyGetFileSizeEx",
                           "WyRegSmartOpenKey", "AddSthToFile", "GetBufFromFile"};
    for (const char* name : names) EXPECT_NE(m_lib.Proc(name), nullptr) << name;
    // A 32-bit stdcall function is decorated by default with an underscore and its argument bytes,
    // here @0 for no arguments. Callers look up the plain name, so neither decorated form may take
    // its place.
    EXPECT_EQ(m_lib.Proc("WyIsVistaSystem@0"), nullptr);
    EXPECT_EQ(m_lib.Proc("_WyIsVistaSystem@0"), nullptr);
}

TEST_F(WyCommonTest, BuildVersionAndSystemVersion) {
    // Any number above zero passes, so a new build number does not break the test.
    EXPECT_GT(WY_SUITE_FN(m_lib, WyGetSweepkitBuildVersion)(), 0u);
    // The Wine prefix reports Windows 7 (6.1).
    EXPECT_TRUE(WY_SUITE_FN(m_lib, WyIsVistaSystem)());
}

TEST_F(WyCommonTest, DebugModeIsAPerUserSetting) {
    WyTest::CPredefKeyOverride user(HKEY_CURRENT_USER);
    ASSERT_TRUE(user.active());
    // One pointer serves all three calls. The value goes from missing to 1 to 0, so a result
    // remembered from the first call would fail the later expectations.
    auto debugMode = WY_SUITE_FN(m_lib, WyGetDebugMode);
    EXPECT_FALSE(debugMode());
    ASSERT_TRUE(user.SetDword(kUserKey, L"DebugMode", 1));
    EXPECT_TRUE(debugMode());
    ASSERT_TRUE(user.SetDword(kUserKey, L"DebugMode", 0));
    EXPECT_FALSE(debugMode());
}

TEST_F(WyCommonTest, InstallDirFromTheMachineKeyElseTheLibraryFolder) {
    WyTest::CPredefKeyOverride machine(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.active());
    auto installDir = WY_SUITE_FN(m_lib, WyGetInstallDir);
    wchar_t buffer[MAX_PATH] = {};
    // No InstallDir value has been written through the override yet, so this call takes the
    // fallback. The expected folder is that of the test program, which therefore has to sit beside
    // the library. The comparison ignores case, as Windows paths do.
    ASSERT_TRUE(installDir(buffer, MAX_PATH));
    EXPECT_EQ(lstrcmpiW(buffer, WyTest::ExeFolder().c_str()), 0) << WyTest::ToUtf8(buffer);

    // The stored value ends in a backslash and the result must not, so callers can append a
    // backslash and a name to either form.
    ASSERT_TRUE(machine.SetString(kMachineKey, L"InstallDir", L"C:\\Program Files\\Sweepkit\\"));
    ASSERT_TRUE(installDir(buffer, MAX_PATH));
    EXPECT_STREQ(buffer, L"C:\\Program Files\\Sweepkit");
    // The REG_EXPAND_SZ type asks for the variable to be expanded. The expected text assumes that
    // the system drive is C:.
    ASSERT_TRUE(machine.SetString(kMachineKey, L"InstallDir", L"%SystemDrive%\\Sweepkit",
                                  REG_EXPAND_SZ));
    ASSERT_TRUE(installDir(buffer, MAX_PATH));
    EXPECT_STREQ(buffer, L"C:\\Sweepkit");
    // Too small for the folder and its terminator: refused, buffer left empty.
    wchar_t small[8] = {L'x'};
    // The folder is still C:\Sweepkit, 11 characters plus a terminator, so 12 are needed and 8 are
    // offered. The buffer starts with an x, so finding it empty afterwards proves that the call
    // itself cleared it.
    EXPECT_FALSE(installDir(small, 8));
    EXPECT_EQ(small[0], L'\0');
    EXPECT_FALSE(installDir(nullptr, MAX_PATH));
}

TEST_F(WyCommonTest, CreateDirMakesEveryMissingParent) {
    WyTest::TempDir temp(L"mkdir");
    auto createDir = WY_SUITE_FN(m_lib, WyNvCreateDir);
    const std::wstring nested = temp / L"a\\b\\c";
    EXPECT_TRUE(createDir(nested.c_str()));
    EXPECT_TRUE(GetFileAttributesW(nested.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(createDir(nested.c_str()));  // exists already
    // A forward slash between names and a trailing backslash must both be accepted.
    EXPECT_TRUE(createDir((temp / L"d/e\\").c_str()));
    EXPECT_TRUE(WyTest::FileExists(temp / L"d\\e"));
    // The path is resolved before folders are made: a\..\f names f directly in the temporary
    // folder.
    EXPECT_TRUE(createDir((temp / L"a\\..\\f").c_str()));
    EXPECT_TRUE(WyTest::FileExists(temp / L"f"));

    std::wstring deep = temp.path();
    while (deep.size() < 300) deep += L"\\level_of_a_long_path";
    EXPECT_TRUE(createDir(deep.c_str()));
    EXPECT_TRUE(WyTest::FileExists(L"\\\\?\\" + deep));

    ASSERT_TRUE(WyTest::WriteFileBytes(temp / L"file", "x"));
    // An existing file is no success for its own path, unlike an existing folder, and nothing can
    // be made below it.
    EXPECT_FALSE(createDir((temp / L"file").c_str()));
    EXPECT_FALSE(createDir((temp / L"file\\below").c_str()));
    EXPECT_FALSE(createDir(L""));
    EXPECT_FALSE(createDir(nullptr));
    // A drive root has no parent to create and already exists, so it counts as success.
    EXPECT_TRUE(createDir(L"C:\\"));
}

TEST_F(WyCommonTest, FindAndFileSizeActAsTheSystemCalls) {
    WyTest::TempDir temp(L"find");
    ASSERT_TRUE(WyTest::WriteFileBytes(temp / L"one.txt", std::string(1234, 'a')));
    ASSERT_TRUE(WyTest::WriteFileBytes(temp / L"two.txt", ""));
    ASSERT_TRUE(WyTest::WriteFileBytes(temp / L"other.dat", "x"));

    auto findFirst = WY_SUITE_FN(m_lib, WyFindFirstFile);
    auto findNext = WY_SUITE_FN(m_lib, WyFindNextFile);
    auto findClose = WY_SUITE_FN(m_lib, WyFindClose);
    WIN32_FIND_DATAW data;
    HANDLE find = findFirst((temp / L"*.txt").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::set<std::wstring> names;
    // The first match arrives with findFirst, so it is stored before findNext is asked for
    // another. The set makes the comparison independent of the order in which the file system
    // lists names.
    do names.insert(data.cFileName);
    while (findNext(find, &data));
    // The error code has to be read before findClose, as a later system call may overwrite it. It
    // tells the normal end of the listing from a real failure.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(findClose(find));
    EXPECT_EQ(names, (std::set<std::wstring>{L"one.txt", L"two.txt"}));
    EXPECT_EQ(findFirst((temp / L"*.none").c_str(), &data), INVALID_HANDLE_VALUE);

    auto fileSize = WY_SUITE_FN(m_lib, WyGetFileSizeEx);
    EXPECT_EQ(fileSize((temp / L"one.txt").c_str()), 1234u);
    EXPECT_EQ(fileSize((temp / L"two.txt").c_str()), 0u);
    // Zero stands for an empty file as well as for a missing file, a folder and a null path, so a
    // caller cannot tell these apart by the result.
    EXPECT_EQ(fileSize((temp / L"missing.txt").c_str()), 0u);
    EXPECT_EQ(fileSize(temp.path().c_str()), 0u);
    EXPECT_EQ(fileSize(nullptr), 0u);
    // Held open without sharing: the size still comes from the folder entry.
    UniqueFile held(CreateFileW((temp / L"one.txt").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());
    EXPECT_EQ(fileSize((temp / L"one.txt").c_str()), 1234u);
}

// Reads a DWORD value through a key the library opened; -1 when it cannot.
DWORD ReadMarker(HKEY key, const wchar_t* subKey) {
    DWORD value = 0, bytes = sizeof(value);
    // RRF_RT_REG_DWORD makes a value of another type fail instead of being read as a number. With
    // a null subKey the value is read from the key itself.
    if (RegGetValueW(key, subKey, L"marker", RRF_RT_REG_DWORD, nullptr, &value, &bytes) !=
        ERROR_SUCCESS)
        return static_cast<DWORD>(-1);
    return value;
}

TEST_F(WyCommonTest, SmartOpenKeyKnowsEachRootName) {
    WyTest::ScratchKey scratch(L"smartopen");
    const DWORD marker = 4711;
    ASSERT_EQ(RegSetKeyValueW(scratch.key(), L"child", L"marker", REG_DWORD, &marker,
                              sizeof(marker)),
              ERROR_SUCCESS);
    auto openKey = WY_SUITE_FN(m_lib, WyRegSmartOpenKey);
    const std::wstring sub = scratch.subKey() + L"\\child";

    // The table pairs each path with the expected result. Only the two paths marked isScratchChild
    // lead to the key holding the marker; the other keys that open belong to the system, so just
    // their handles are checked.
    struct Case {
        std::wstring path;
        BOOL opens;
        bool isScratchChild;
    } cases[] = {
        {L"HKEY_CURRENT_USER\\" + sub, TRUE, true},
        {L"HKCU\\" + sub, TRUE, true},
        {L"HKEY_LOCAL_MACHINE\\SOFTWARE", TRUE, false},
        {L"HKLM\\SOFTWARE\\Microsoft", TRUE, false},
        {L"HKEY_CLASSES_ROOT\\CLSID", TRUE, false},
        {L"HKCR", TRUE, false},
        {L"HKEY_USERS\\.DEFAULT", TRUE, false},
        {L"HKU", TRUE, false},
        {L"HKEY_CURRENT_CONFIG", TRUE, false},
        {L"HKCC\\", TRUE, false},
        {L"HKCU", TRUE, false},
        {L"hkcu\\" + sub, FALSE, false},  // root names are upper case
        {L"Hkey_Current_User\\" + sub, FALSE, false},
        {L"HKCUX\\" + sub, FALSE, false},
        {L"HKEY_CURRENT\\" + sub, FALSE, false},
        {L"\\" + sub, FALSE, false},
        {sub, FALSE, false},
        {L"HKCU\\" + scratch.subKey() + L"\\missing", FALSE, false},
        {L"", FALSE, false},
    };
    for (const Case& c : cases) {
        // The handle starts as a non-null dummy, so finding null after a failed call proves that
        // the export reset it.
        HKEY key = reinterpret_cast<HKEY>(1);
        BOOL opened = openKey(c.path.c_str(), KEY_READ, &key);
        EXPECT_EQ(opened, c.opens) << WyTest::ToUtf8(c.path);
        if (!opened) {
            EXPECT_EQ(key, nullptr);
            continue;
        }
        ASSERT_NE(key, nullptr);
        DWORD subKeys = 0;
        // A successful query shows that the returned handle is live and carries read access, which
        // a non-null check alone would not.
        EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        if (c.isScratchChild) {
            EXPECT_EQ(ReadMarker(key, nullptr), marker);
        }
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    // Closing the handle of a bare root leaves the root itself usable.
    EXPECT_EQ(ReadMarker(HKEY_CURRENT_USER, sub.c_str()), marker);
    HKEY unused = nullptr;
    EXPECT_FALSE(openKey(nullptr, KEY_READ, &unused));
    EXPECT_FALSE(openKey(L"HKCU", KEY_READ, nullptr));
}

TEST_F(WyCommonTest, SmartOpenKeyPassesTheAccessMaskThrough) {
    WyTest::ScratchKey scratch(L"access");
    auto openKey = WY_SUITE_FN(m_lib, WyRegSmartOpenKey);
    const std::wstring path = L"HKCU\\" + scratch.subKey();
    const DWORD one = 1;

    UniqueKey readOnly;
    // The mask holds no KEY_SET_VALUE, so the write must be denied. If the export widened the
    // requested access, this write would succeed.
    ASSERT_TRUE(openKey(path.c_str(), KEY_QUERY_VALUE, readOnly.put()));
    EXPECT_EQ(RegSetValueExW(readOnly.get(), L"v", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&one), sizeof(one)),
              ERROR_ACCESS_DENIED);
    UniqueKey writable;
    ASSERT_TRUE(openKey(path.c_str(), KEY_QUERY_VALUE | KEY_SET_VALUE, writable.put()));
    EXPECT_EQ(RegSetValueExW(writable.get(), L"v", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&one), sizeof(one)),
              ERROR_SUCCESS);

    // A key made only in the 64-bit view of HKLM\SOFTWARE is found only with KEY_WOW64_64KEY.
    const std::wstring name = L"SOFTWARE\\" + WyTest::UniqueName(L"WyView64");
    // Clears a key of this name if one is left over. The result is ignored because normally there
    // is none.
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), KEY_WOW64_64KEY, 0);
    UniqueKey created;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0,
                              KEY_WRITE | KEY_WOW64_64KEY, nullptr, created.put(), nullptr),
              ERROR_SUCCESS);
    UniqueKey view64, view32;
    EXPECT_TRUE(openKey((L"HKLM\\" + name).c_str(), KEY_READ | KEY_WOW64_64KEY, view64.put()));
    // Without the flag, a 32-bit process is redirected to the 32-bit view of HKLM\SOFTWARE, where
    // this key was not created. The expectation therefore depends on the test running as a 32-bit
    // process.
    EXPECT_FALSE(openKey((L"HKLM\\" + name).c_str(), KEY_READ, view32.put()));
    created.Close();
    // The delete names the same view as the creation; the default view of a 32-bit process would
    // not lead to this key.
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), KEY_WOW64_64KEY, 0);
}

}  // namespace
