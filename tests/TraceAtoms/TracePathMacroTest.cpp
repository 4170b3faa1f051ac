// TracePathMacroTest.cpp: rule-path expansion against the real shell folders, registry, INI files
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

// Asks for the folder without creating it. If the call fails, the zeroed buffer makes the result
// an empty string.
std::wstring SpecialFolder(int csidl) {
    wchar_t buffer[MAX_PATH + 1] = {};
    SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE);
    return buffer;
}

// The registry counts bytes and expects the terminating null to be included: "C:\Apps" has 7
// characters, so 16 bytes are written.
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
        // A fatal failure in SetUp keeps the test body from running, so no test expands macros
        // against a missing key.
        ASSERT_NE(key, nullptr);
        // The quotation marks are part of the stored text; the expansion has to drop them before
        // the rest of the path is appended.
        SetString(key, L"Quoted", L"\"C:\\Program Files\\Quoted App\"");
        SetString(key, L"Plain", L"C:\\Apps");
        SetString(key, L"Empty", L"");
        SetString(key, L"QuotesOnly", L"\"\"");
        SetString(key, L"Relative", L"Apps\\Cache");
        SetString(key, L"Part", L"p");
        // The value itself holds a macro, so expanding it takes two replacements: first this text,
        // then "C:\Apps" from Plain, giving "C:\Apps\Sub".
        SetString(key, L"Nested", L"<?(reg)" + m_key.fullPath() + L",Plain>\\Sub");
        // Each replacement yields one more "x" and the same macro again, so the text never runs
        // out of macros and only a limit on replacements can end it.
        SetString(key, L"SelfLoop", L"x<?(reg)" + m_key.fullPath() + L",SelfLoop>");
        // PingA and PingB lead to each other, a loop in which neither value names itself. A check
        // for direct self-reference alone would miss it.
        SetString(key, L"PingA", L"<?(reg)" + m_key.fullPath() + L",PingB>");
        SetString(key, L"PingB", L"<?(reg)" + m_key.fullPath() + L",PingA>");
        SetString(key, L"LongString", std::wstring(200, L'a'));  // 402 bytes: the second read
        SetString(key, L"TooLongString", std::wstring(300, L'b'));
        SetString(key, L"LongExpand", std::wstring(200, L'c'), REG_EXPAND_SZ);
        // 300 bytes of a printable letter: were the value's type ignored on a long read, they
        // could pass for text.
        const std::string binary(300, '\x41');
        RegSetValueExW(key, L"LongBinary", 0, REG_BINARY,
                       reinterpret_cast<const BYTE*>(binary.data()), 300);
        // In little-endian order the low word 0x0042 comes first and is "B", then 0x0041 is "A".
        // The four bytes hold no terminating null, so the reader has to supply the end of the
        // text.
        const DWORD number = 0x00410042;  // reads as the text "BA"
        RegSetValueExW(key, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);

        m_envName = WyTest::UniqueName(L"WYMACRO");
        // The variable is set for this process only, and its value is the folder that holds t.ini.
        SetEnvironmentVariableW(m_envName.c_str(), m_dir.path().c_str());
        const std::wstring ini = m_dir / L"t.ini";
        const std::wstring env = L"%" + m_envName + L"%";
        WritePrivateProfileStringW(L"paths", L"data", L"D:\\Data", ini.c_str());
        // The percent signs are stored as they stand, so reading this value brings back the same
        // macro, environment variable included.
        WritePrivateProfileStringW(L"paths", L"loop",
                                   (L"<?(ini)" + env + L"\\t.ini:paths:loop>").c_str(),
                                   ini.c_str());
        WritePrivateProfileStringW(L"paths", L"long", std::wstring(300, L'l').c_str(),
                                   ini.c_str());
        WritePrivateProfileStringW(L"paths", L"empty", L"", ini.c_str());
        WritePrivateProfileStringW(L"paths", L"relative", L"Data\\x", ini.c_str());
    }
    // A null value deletes the variable, so it does not outlast the test in the shared process.
    void TearDown() override { SetEnvironmentVariableW(m_envName.c_str(), nullptr); }

    // Builds the macro text with the key path and value name split by a comma. The value name is
    // not checked, which lets rows ask for a value that does not exist.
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
    // Rows whose text is not a file path (a SID, a value's bare text) expand as a key path.
    TracePathKind kind = TracePathKind::kFile;
};

// A short name for the rows below that need the key kind; rows that leave the field out are file
// paths.
const TracePathKind kKey = TracePathKind::kRegistryKey;

TEST_F(PathMacroTest, ExpandsEveryMacroKind) {
    const std::wstring missingKey = L"<?(reg)" + m_key.fullPath() + L"\\NoSuchKey,Any>";
    const std::wstring sid = WyTest::CurrentUserSidText();
    // An empty SID would make the rows that insert it meaningless, so the test stops here first.
    ASSERT_FALSE(sid.empty());

    // A file result must begin with a drive and backslash or with a server and share, while a key
    // path may be bare text; that is why "<?(sid)>" and the relative registry value appear with
    // both outcomes. Only the beginning counts: "csidl then reg" succeeds with a second drive in
    // the middle. The INI rows reach the file through the environment variable because colons
    // separate file, section and key, and the same path written with its drive colon is refused.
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
        {"'>' only before the macro", L"C:\\a>b\\<?(sid)\\x", false, L""},
        {"no '<?' left: the search stops", L"C:\\a<b>\\c?d", true, L"C:\\a<b>\\c?d"},
        {"drive without its backslash", L"C:x\\y", false, L""},
        {"rooted without a drive", L"\\x\\y", false, L""},
        {"share", L"\\\\server\\share\\x", true, L"\\\\server\\share\\x"},
        {"server without a share", L"\\\\server", false, L""},
        {"share without a server", L"\\\\\\share\\x", false, L""},
        {"empty path", L"", false, L""},
        {"sid", L"<?(sid)>", true, sid, kKey},
        {"sid as a file path", L"<?(sid)>", false, L""},
        {"sid ignores its argument", L"C:\\<?(sid)anything>\\x", true, L"C:\\" + sid + L"\\x"},
        {"reg missing key", L"C:\\Base" + missingKey + L"\\f", false, L""},
        {"reg missing key in a key path", L"HKEY_CURRENT_USER\\" + missingKey + L"\\f", false,
         L"", kKey},
        {"reg missing value", L"C:\\Base" + Reg(L"NoSuchValue") + L"\\f", false, L""},
        {"reg empty value", L"C:\\Base\\" + Reg(L"Empty") + L"\\f", false, L""},
        {"reg value of quotes only", L"C:\\Base\\" + Reg(L"QuotesOnly") + L"\\f", false, L""},
        {"reg relative value", Reg(L"Relative") + L"\\x", false, L""},
        {"reg relative value in a key path", Reg(L"Relative") + L"\\x", true, L"Apps\\Cache\\x",
         kKey},
        {"reg without comma", L"<?(reg)" + m_key.fullPath() + L">", false, L""},
        {"reg quotes dropped", Reg(L"Quoted") + L"\\x.exe", true,
         L"C:\\Program Files\\Quoted App\\x.exe"},
        {"reg value naming a macro", Reg(L"Nested"), true, L"C:\\Apps\\Sub"},
        {"reg long string", Reg(L"LongString"), true, std::wstring(200, L'a'), kKey},
        {"reg string of 261 or more", L"C:\\" + Reg(L"TooLongString"), false, L""},
        {"reg long binary", Reg(L"LongBinary"), false, L""},
        {"reg long expandable string", Reg(L"LongExpand"), false, L""},
        {"reg short value of any type", Reg(L"Number"), true, L"BA", kKey},
        {"reg then csidl", Reg(L"Plain") + L"\\<?(csidl)CSIDL_COOKIES>", true,
         L"C:\\Apps\\" + SpecialFolder(CSIDL_COOKIES)},
        {"csidl then reg", L"<?(csidl)CSIDL_LOCAL_APPDATA>\\" + Reg(L"Plain"), true,
         SpecialFolder(CSIDL_LOCAL_APPDATA) + L"\\C:\\Apps"},
        {"ini through environment", L"<?(ini)" + Env() + L"\\t.ini:paths:data>\\x", true,
         L"D:\\Data\\x"},
        {"ini missing key", L"C:\\<?(ini)" + Env() + L"\\t.ini:paths:none>", false, L""},
        {"ini empty value", L"C:\\<?(ini)" + Env() + L"\\t.ini:paths:empty>", false, L""},
        {"ini relative value", L"<?(ini)" + Env() + L"\\t.ini:paths:relative>", false, L""},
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
        // The marker shows that a failed expansion leaves the output alone instead of handing back
        // a half-expanded path.
        std::wstring out = L"untouched";
        // Set anew for each row, since a registry macro in one row could clear it for the next.
        BOOL keyFlag = TRUE;
        const BOOL ok = ExpandTracePath(out, FALSE, c.input, keyFlag, c.kind);
        EXPECT_EQ(ok != FALSE, c.ok) << c.label;
        EXPECT_EQ(out, c.ok ? c.expected : L"untouched") << c.label;
    }
}

TEST_F(PathMacroTest, KeyFlagIsClearedOnlyByRegMacro) {
    std::wstring out;
    BOOL keyFlag = TRUE;
    // No registry macro takes part here, so the flag has to come back as it went in.
    ASSERT_TRUE(ExpandTracePath(out, FALSE, L"<?(csidl)CSIDL_HISTORY>", keyFlag));
    EXPECT_TRUE(keyFlag);
    // The key's 64-bit answer: a key under HKCU\Software is one key in both views.
    ASSERT_TRUE(ExpandTracePath(out, FALSE, Reg(L"Plain"), keyFlag));
    // A registry macro alone does not clear the flag; it stays set when the helper confirms the
    // key's view.
    EXPECT_TRUE(keyFlag);
    EXPECT_EQ(out, L"C:\\Apps");
    // A root the helper is not asked about: no answer, so the flag drops. (The default value
    // of a key every prefix has, read as text rather than as a file path.)
    ASSERT_TRUE(ExpandTracePath(out, FALSE, L"<?(reg)HKEY_CLASSES_ROOT\\exefile,>", keyFlag,
                                TracePathKind::kRegistryKey));
    EXPECT_EQ(out, L"Application");
    // The expansion succeeded and the flag still dropped, so callers cannot read a cleared flag as
    // a failure.
    EXPECT_FALSE(keyFlag);
}

TEST_F(PathMacroTest, SharedUserKeyReadsInBothViews) {
    std::wstring out;
    BOOL keyFlag = TRUE;
    // The second argument is TRUE here and FALSE in the other tests; the same key must give the
    // same text either way.
    ASSERT_TRUE(ExpandTracePath(out, TRUE, Reg(L"Plain"), keyFlag));
    EXPECT_EQ(out, L"C:\\Apps");
}

// The guard against values that lead back to their own macro stops at 64 replacements: a path
// of 64 distinct macros still expands, one more fails.
TEST_F(PathMacroTest, ReplacementBudgetStopsAfterSixtyFour) {
    // 64 is the last count that fits and 65 the first that does not, while 20 lies well inside the
    // limit.
    for (int count : {20, 64, 65}) {
        std::wstring path = L"C:\\end\\";
        // Each macro turns into the single letter "p", so 64 of them give "C:\end\" and 64
        // letters. The same macro is repeated throughout, which shows that the limit counts
        // replacements and does not refuse a macro merely because it was seen before.
        for (int i = 0; i < count; ++i) path += Reg(L"Part");
        std::wstring out = L"untouched";
        BOOL keyFlag = TRUE;
        EXPECT_EQ(ExpandTracePath(out, FALSE, path, keyFlag) != FALSE, count <= 64) << count;
        EXPECT_EQ(out, count <= 64 ? L"C:\\end\\" + std::wstring(count, L'p') : L"untouched")
            << count;
    }
}

}  // namespace

namespace {

// Restores an environment variable of the process on the way out.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : m_name(name) {
        wchar_t old[MAX_PATH + 1] = {};
        m_bHad = GetEnvironmentVariableW(name, old, MAX_PATH + 1) > 0;
        m_old = old;
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedVariable() { SetEnvironmentVariableW(m_name, m_bHad ? m_old.c_str() : nullptr); }

private:
    const wchar_t* m_name;
    std::wstring m_old;
    bool m_bHad = false;
};

std::wstring Expanded(const std::wstring& path, bool* ok) {
    std::wstring out;
    BOOL keyFlag = TRUE;
    *ok = ExpandTracePath(out, FALSE, path, keyFlag) != FALSE;
    return out;
}

// "(folder)" names the user's and the system's folders as the shell knows them, whatever the
// environment says; the 64-bit program folder is the one the system records for its 64-bit view.
TEST(KnownFolderMacro, ResolvesFoldersAsTheShellKnowsThem) {
    // Variables a process can set must change nothing.
    ScopedVariable local(L"LOCALAPPDATA", L"C:\\");
    ScopedVariable profile(L"USERPROFILE", L"C:\\");
    ScopedVariable systemDrive(L"SystemDrive", L"D:");
    struct Case {
        const wchar_t* macro;
        std::wstring expected;
    } const cases[] = {
        {L"<?(folder)LocalAppData>\\App", SpecialFolder(CSIDL_LOCAL_APPDATA) + L"\\App"},
        {L"<?(folder)AppData>\\App", SpecialFolder(CSIDL_APPDATA) + L"\\App"},
        {L"<?(folder)UserProfile>\\x", SpecialFolder(CSIDL_PROFILE) + L"\\x"},
        {L"<?(folder)CommonAppData>\\x", SpecialFolder(CSIDL_COMMON_APPDATA) + L"\\x"},
        {L"<?(folder)WinDir>\\Temp", SpecialFolder(CSIDL_WINDOWS) + L"\\Temp"},
        {L"<?(folder)SystemDrive>\\x", SpecialFolder(CSIDL_WINDOWS).substr(0, 2) + L"\\x"},
        {L"<?(folder)Documents>\\x", SpecialFolder(CSIDL_PERSONAL) + L"\\x"},
        {L"<?(folder)ProgramFiles>\\x", SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\x"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(Expanded(c.macro, &ok), c.expected) << WyTest::ToUtf8(c.macro);
        EXPECT_TRUE(ok) << WyTest::ToUtf8(c.macro);
    }

    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    bool ok = false;
    const std::wstring native = Expanded(L"<?(folder)ProgramFiles64>", &ok);
    EXPECT_EQ(ok, wow64 != FALSE);
    if (wow64) {
        EXPECT_FALSE(WyTest::ToUtf8(native).empty());
        EXPECT_NE(native, SpecialFolder(CSIDL_PROGRAM_FILES));  // not the 32-bit folder again
    }
    // Names are exact, and an unknown one fails the path rather than leave a part out.
    for (const wchar_t* bad : {L"<?(folder)localappdata>\\x", L"<?(folder)Temp>\\x",
                               L"<?(folder)>\\x"}) {
        Expanded(bad, &ok);
        EXPECT_FALSE(ok) << WyTest::ToUtf8(bad);
    }
}

}  // namespace
