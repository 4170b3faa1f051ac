// PathMacroTests.cpp: rule-path expansion against the real shell folders, registry, INI files
// and environment, and the process user's SID helpers behind "(sid)".
#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "Common/SecurityUtils.h"
#include "TraceAtoms/TracePathMacro.h"
#include "support/TestSupport.h"

namespace {

std::wstring SpecialFolder(int csidl) {
    wchar_t buffer[MAX_PATH + 1] = {};
    SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE);
    return buffer;
}

// The SID text as the system itself writes it.
std::wstring SystemSidText() {
    PSID sid = nullptr;
    if (!GetCurrentUserSid(&sid)) return std::wstring();
    wchar_t* text = nullptr;
    std::wstring result;
    if (ConvertSidToStringSidW(sid, &text)) {
        result = text;
        LocalFree(text);
    }
    HeapFree(GetProcessHeap(), 0, sid);
    return result;
}

void SetString(HKEY key, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
    RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// One scratch key, one temporary folder with an INI file, and an environment variable naming
// that folder, shared by the table below.
class PathMacroTest : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY key = m_key.key();
        ASSERT_NE(key, nullptr);
        SetString(key, L"Quoted", L"\"C:\\Program Files\\Quoted App\"");
        SetString(key, L"Plain", L"C:\\Apps");
        SetString(key, L"Nested", L"<?(reg)" + m_key.fullPath() + L",Plain>\\Sub");
        SetString(key, L"SelfLoop", L"x<?(reg)" + m_key.fullPath() + L",SelfLoop>");
        SetString(key, L"PingA", L"<?(reg)" + m_key.fullPath() + L",PingB>");
        SetString(key, L"PingB", L"<?(reg)" + m_key.fullPath() + L",PingA>");
        SetString(key, L"LongString", std::wstring(200, L'a'));  // 402 bytes: the second read
        SetString(key, L"TooLongString", std::wstring(300, L'b'));
        SetString(key, L"LongExpand", std::wstring(200, L'c'), REG_EXPAND_SZ);
        const std::string binary(300, '\x41');
        RegSetValueExW(key, L"LongBinary", 0, REG_BINARY,
                       reinterpret_cast<const BYTE*>(binary.data()), 300);
        const DWORD number = 0x00410042;  // reads as the text "BA"
        RegSetValueExW(key, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);

        m_envName = WyTest::UniqueName(L"WYMACRO");
        SetEnvironmentVariableW(m_envName.c_str(), m_dir.path().c_str());
        const std::wstring ini = m_dir / L"t.ini";
        const std::wstring env = L"%" + m_envName + L"%";
        WritePrivateProfileStringW(L"paths", L"data", L"D:\\Data", ini.c_str());
        WritePrivateProfileStringW(L"paths", L"loop",
                                   (L"<?(ini)" + env + L"\\t.ini:paths:loop>").c_str(),
                                   ini.c_str());
        WritePrivateProfileStringW(L"paths", L"long", std::wstring(300, L'l').c_str(),
                                   ini.c_str());
    }
    void TearDown() override { SetEnvironmentVariableW(m_envName.c_str(), nullptr); }

    std::wstring Reg(const wchar_t* value) const {
        return L"<?(reg)" + m_key.fullPath() + L"," + value + L">";
    }
    std::wstring Env() const { return L"%" + m_envName + L"%"; }

    WyTest::ScratchKey m_key{L"macro"};
    WyTest::TempDir m_dir{L"macro"};
    std::wstring m_envName;
};

struct ExpandCase {
    const char* label;
    std::wstring input;
    bool ok;
    std::wstring expected;  // ignored when the expansion must fail
};

TEST_F(PathMacroTest, ExpandsEveryMacroKind) {
    const std::wstring missingKey = L"<?(reg)" + m_key.fullPath() + L"\\NoSuchKey,Any>";
    const std::wstring sid = SystemSidText();
    ASSERT_FALSE(sid.empty());

    const ExpandCase cases[] = {
        {"no macros", L"C:\\Windows\\Temp\\x.log", true, L"C:\\Windows\\Temp\\x.log"},
        {"slashes", L"C:/Windows/Temp/x.log", true, L"C:\\Windows\\Temp\\x.log"},
        {"dot-dot", L"C:\\a\\b\\.\\..\\c\\d.txt", true, L"C:\\a\\c\\d.txt"},
        {"dot-dot with slashes", L"C:/a/b/../c", true, L"C:\\a\\c"},
        {"environment", Env() + L"\\f.txt", true, m_dir.path() + L"\\f.txt"},
        {"csidl", L"<?(csidl)CSIDL_HISTORY>\\name", true, SpecialFolder(CSIDL_HISTORY) + L"\\name"},
        {"csidl lower case", L"<?(csidl)csidl_history>\\name", false, L""},
        {"csidl unknown", L"<?(csidl)CSIDL_WINDOWS>", false, L""},
        {"unknown tag", L"<?(env)PATH>", false, L""},
        {"unterminated", L"C:\\<?(sid)\\x", false, L""},
        {"sid", L"<?(sid)>", true, sid},
        {"sid ignores its argument", L"C:\\<?(sid)anything>\\x", true, L"C:\\" + sid + L"\\x"},
        {"reg missing key", L"C:\\Base" + missingKey + L"\\f", true, L"C:\\Base\\f"},
        {"reg missing value", L"C:\\Base" + Reg(L"NoSuchValue") + L"\\f", true, L"C:\\Base\\f"},
        {"reg without comma", L"<?(reg)" + m_key.fullPath() + L">", false, L""},
        {"reg quotes dropped", Reg(L"Quoted") + L"\\x.exe", true,
         L"C:\\Program Files\\Quoted App\\x.exe"},
        {"reg value naming a macro", Reg(L"Nested"), true, L"C:\\Apps\\Sub"},
        {"reg long string", Reg(L"LongString"), true, std::wstring(200, L'a')},
        {"reg string of 261 or more", L"C:\\" + Reg(L"TooLongString"), true, L"C:\\"},
        {"reg long binary", Reg(L"LongBinary"), false, L""},
        {"reg long expandable string", Reg(L"LongExpand"), false, L""},
        {"reg short value of any type", Reg(L"Number"), true, L"BA"},
        {"reg then csidl", Reg(L"Plain") + L"\\<?(csidl)CSIDL_COOKIES>", true,
         L"C:\\Apps\\" + SpecialFolder(CSIDL_COOKIES)},
        {"csidl then reg", L"<?(csidl)CSIDL_LOCAL_APPDATA>\\" + Reg(L"Plain"), true,
         SpecialFolder(CSIDL_LOCAL_APPDATA) + L"\\C:\\Apps"},
        {"ini through environment", L"<?(ini)" + Env() + L"\\t.ini:paths:data>\\x", true,
         L"D:\\Data\\x"},
        {"ini missing key", L"C:\\<?(ini)" + Env() + L"\\t.ini:paths:none>", true, L"C:\\"},
        {"ini drive letter", L"<?(ini)" + m_dir.path() + L"\\t.ini:paths:data>", false, L""},
        {"ini one colon", L"<?(ini)" + Env() + L"\\t.ini:paths>", false, L""},
        {"ini empty section", L"<?(ini)" + Env() + L"\\t.ini::data>", false, L""},
        {"ini missing file", L"<?(ini)" + Env() + L"\\none.ini:paths:data>", false, L""},
        {"ini value too long", L"<?(ini)" + Env() + L"\\t.ini:paths:long>", false, L""},
        {"reg value naming itself", Reg(L"SelfLoop"), false, L""},
        {"reg values naming each other", Reg(L"PingA"), false, L""},
        {"ini value naming itself", L"<?(ini)" + Env() + L"\\t.ini:paths:loop>", false, L""},
    };
    for (const ExpandCase& c : cases) {
        std::wstring out = L"untouched";
        BOOL keyFlag = TRUE;
        const BOOL ok = ExpandTracePath(out, FALSE, c.input, keyFlag);
        EXPECT_EQ(ok != FALSE, c.ok) << c.label;
        EXPECT_EQ(out, c.ok ? c.expected : L"untouched") << c.label;
    }
}

TEST_F(PathMacroTest, KeyFlagIsClearedOnlyByRegMacro) {
    std::wstring out;
    BOOL keyFlag = TRUE;
    ASSERT_TRUE(ExpandTracePath(out, FALSE, L"<?(csidl)CSIDL_HISTORY>", keyFlag));
    EXPECT_TRUE(keyFlag);
    // The key's 64-bit answer: a key under HKCU\Software is one key in both views.
    ASSERT_TRUE(ExpandTracePath(out, FALSE, Reg(L"Plain"), keyFlag));
    EXPECT_TRUE(keyFlag);
    EXPECT_EQ(out, L"C:\\Apps");
    // A root the helper is not asked about: no answer, so the flag drops.
    ASSERT_TRUE(ExpandTracePath(out, FALSE, L"<?(reg)HKEY_CLASSES_ROOT\\NoSuchWyKey,V>", keyFlag));
    EXPECT_FALSE(keyFlag);
}

TEST_F(PathMacroTest, SharedUserKeyReadsInBothViews) {
    std::wstring out;
    BOOL keyFlag = TRUE;
    ASSERT_TRUE(ExpandTracePath(out, TRUE, Reg(L"Plain"), keyFlag));
    EXPECT_EQ(out, L"C:\\Apps");
}

TEST_F(PathMacroTest, ManyDistinctMacrosStillExpand) {
    std::wstring path;
    for (int i = 0; i < 20; ++i) path += L"<?(reg)" + m_key.fullPath() + L",NoSuchValue>";
    path += L"C:\\end";
    std::wstring out;
    BOOL keyFlag = TRUE;
    ASSERT_TRUE(ExpandTracePath(out, FALSE, path, keyFlag));
    EXPECT_EQ(out, L"C:\\end");
}

TEST(SecurityUtilsTest, SidStringMatchesSystemTextAndHeapCopy) {
    wchar_t text[261];
    ASSERT_TRUE(GetCurrentUserSidString(text));
    EXPECT_EQ(std::wstring(text), SystemSidText());
    EXPECT_EQ(std::wstring(text).compare(0, 4, L"S-1-"), 0);

    PSID sid = reinterpret_cast<PSID>(1);
    ASSERT_TRUE(GetCurrentUserSid(&sid));
    ASSERT_NE(sid, nullptr);
    EXPECT_TRUE(IsValidSid(sid));
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, sid));  // a block of the process heap
}

}  // namespace
