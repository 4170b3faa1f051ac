// KeepListTest.cpp: the keep list is written beside itself and moved over. A link standing in
// the place of that copy is neither written through nor deleted through, and no file is made
// where a dangling one points; a plain leftover copy is replaced. A keep list that is there
// but cannot be read stops a clean before anything goes, and is not rewritten.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "KeepList.h"
#include "support/ScopedUnixLink.h"
#include "support/TestSupport.h"

namespace {

// Moves the prefix's own keep list aside for the test and puts it back after.
class KeepListAside {
public:
    KeepListAside() : m_strSaved(WyKeepList::Path() + L".aside") {
        m_bMoved = MoveFileExW(WyKeepList::Path().c_str(), m_strSaved.c_str(),
                               MOVEFILE_REPLACE_EXISTING);
    }
    ~KeepListAside() {
        DeleteFileW(WyKeepList::Path().c_str());
        if (m_bMoved)
            MoveFileExW(m_strSaved.c_str(), WyKeepList::Path().c_str(), MOVEFILE_REPLACE_EXISTING);
    }

private:
    std::wstring m_strSaved;
    BOOL m_bMoved = FALSE;
};

std::vector<CKeepPattern> Loaded() {
    std::vector<CKeepPattern> rules;
    std::wstring error;
    EXPECT_TRUE(WyKeepList::Load(&rules, &error)) << WyTest::ToUtf8(error);
    return rules;
}

std::vector<CKeepPattern> OneRule() {
    CKeepPattern rule;
    std::wstring error;
    EXPECT_TRUE(CKeepPattern::Parse(L"files:*keep*", false, &rule, &error)) << WyTest::ToUtf8(error);
    return {rule};
}

TEST(KeepList, ACopyInTheWayThatIsALinkLeavesItsTargetAlone) {
    std::wstring error;
    ASSERT_TRUE(WyKeepList::Save({}, &error)) << WyTest::ToUtf8(error);  // the folder exists
    KeepListAside aside;
    WyHostTest::LinkTargets targets;
    ASSERT_TRUE(targets.made);
    const std::wstring copy = WyKeepList::Path() + L".new";
    for (const std::wstring& target : targets.Both()) {
        SCOPED_TRACE(WyTest::ToUtf8(target));
        WyTest::ScopedUnixLink link(copy, target);
        ASSERT_TRUE(link.made());
        EXPECT_FALSE(WyKeepList::Save(OneRule(), &error));
        EXPECT_TRUE(link.IsIntact());
        EXPECT_TRUE(targets.Untouched());
        EXPECT_TRUE(Loaded().empty());
    }
    ASSERT_TRUE(WyTest::WriteFileBytes(copy, "left by a crash"));
    EXPECT_TRUE(WyKeepList::Save(OneRule(), &error)) << WyTest::ToUtf8(error);
    ASSERT_EQ(1u, Loaded().size());
    EXPECT_FALSE(WyTest::FileExists(copy));
}

// Held open by another program without sharing: the list cannot be read, so "keep add" leaves
// it as it is (rewriting it would lose its rules) and a clean removes nothing: not the file the
// list keeps, nor the others.
TEST(KeepList, AListThatCannotBeReadStopsTheCleanAndIsNotRewritten) {
    KeepListAside aside;
    std::wstring error;
    CKeepPattern plain;
    ASSERT_TRUE(CKeepPattern::Parse(L"files:*plain*", false, &plain, &error));
    ASSERT_TRUE(WyKeepList::Save({plain}, &error)) << WyTest::ToUtf8(error);
    WyHostTest::ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    {
        HANDLE held = CreateFileW(WyKeepList::Path().c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const WyTest::ProcessResult add =
            WyTest::RunProcess(L"\"" + WyHostTest::HostExe() + L"\" keep add files:*other*");
        const WyTest::ProcessResult clean = fixture.Run(L"clean --yes");
        CloseHandle(held);
        EXPECT_EQ(add.exitCode, 1u) << add.output;
        EXPECT_TRUE(WyHostTest::Contains(add.output, "cannot read the keep list")) << add.output;
        EXPECT_EQ(clean.exitCode, 1u) << clean.output;
        EXPECT_TRUE(WyHostTest::Contains(clean.output, "nothing was scanned or removed"))
            << clean.output;
    }
    for (size_t i = 0; i < fixture.names.size(); ++i)
        EXPECT_TRUE(WyTest::FileExists(fixture.Path(i))) << i;
    const std::vector<CKeepPattern> rules = Loaded();
    ASSERT_EQ(1u, rules.size());
    EXPECT_TRUE(rules[0].Text() == L"files:*plain*");
}

}  // namespace

namespace {

std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

}  // namespace

// A keep list as Notepad saves it keeps what it names: every encoding Notepad offers, blanks
// around the rule, a name outside ASCII. (The list is every scan's: its rules name the
// fixture's own folder.)
TEST(HostKeep, AListSavedByNotepadKeepsWhatItNames) {
    KeepListAside aside;
    const struct {
        const char* name;
        std::string (*bytes)(const std::wstring& rule);
    } cases[] = {
        {"UTF-8", [](const std::wstring& rule) { return WyTest::ToUtf8(rule) + "\r\n"; }},
        {"UTF-8 with a mark", [](const std::wstring& rule) { return "\xEF\xBB\xBF" + WyTest::ToUtf8(rule) + "\r\n"; }},
        {"UTF-16 LE", [](const std::wstring& rule) { return Utf16(rule + L"\r\n", false); }},
        {"UTF-16 BE", [](const std::wstring& rule) { return Utf16(rule + L"\r\n", true); }},
        {"blanks around", [](const std::wstring& rule) { return " \t" + WyTest::ToUtf8(rule) + " \t\r\n"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WyHostTest::ScanFixture fixture;
        ASSERT_TRUE(fixture.ok);
        const std::wstring rule = L"files:" + fixture.files + L"\\caf\x00e9*";
        ASSERT_TRUE(WyTest::WriteFileBytes(WyKeepList::Path(), c.bytes(rule)));
        const WyTest::ProcessResult run = fixture.Run(L"clean --yes");
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_FALSE(WyTest::FileExists(fixture.Path(0)));
        EXPECT_TRUE(WyTest::FileExists(fixture.Path(1))) << "the kept file was removed\n" << run.output;
        EXPECT_FALSE(WyTest::FileExists(fixture.Path(2)));
        EXPECT_FALSE(WyHostTest::Contains(run.output, "warning")) << run.output;
    }
}

// Lines that keep nothing are said, by keep list (in text and JSON), scan and clean alike;
// "keep add" keeps every line the list held.
TEST(HostKeep, LinesThatKeepNothingAreWarnings) {
    KeepListAside aside;
    WyHostTest::ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const std::string plain = "files:" + WyTest::ToUtf8(fixture.files) + "\\plain*";
    ASSERT_TRUE(WyTest::WriteFileBytes(WyKeepList::Path(),
                                       "# kept since May\r\n" + plain + "\r\nnosuch:*x*\r\nno rule\r\n"));
    const std::wstring host = L"\"" + WyHostTest::HostExe() + L"\" ";
    const std::wstring rules = L" --rules \"" + (fixture.dir / L"rules.xml") + L"\"";
    const char* warnings[] = {
        "keep list line 3: no item of the rules is named nosuch (nosuch:*x*); it keeps nothing",
        "keep list line 4: a keep rule is ITEM:INDEX or ITEM:GLOB, not no rule; it keeps nothing",
    };
    for (const std::wstring& args : {L"keep list" + rules, L"scan" + rules, L"clean --yes" + rules}) {
        SCOPED_TRACE(WyTest::ToUtf8(args));
        const WyTest::ProcessResult run = WyTest::RunProcess(host + args);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        for (const char* warning : warnings)
            EXPECT_TRUE(WyHostTest::Contains(run.output, std::string("warning: ") + warning)) << run.output;
    }
    EXPECT_TRUE(WyTest::FileExists(fixture.Path(0)));
    EXPECT_FALSE(WyTest::FileExists(fixture.Path(1)));

    WyTest::ProcessResult run = WyTest::RunProcess(host + L"keep list --json" + rules);
    const std::string json = WyHostTest::JsonLine(run.output);
    EXPECT_TRUE(WyHostTest::Contains(
        json, "\"keeps\":[{\"line\":2,\"text\":\"" + WyHostTest::JsonPath(WyTest::FromUtf8(plain)) +
                  "\",\"item\":\"files\"},{\"line\":3,\"text\":\"nosuch:*x*\",\"item\":\"nosuch\"}],"
                  "\"warnings\":[\"" + std::string(warnings[0])))
        << json;
    run = WyTest::RunProcess(host + L"keep add nosuch:*more*");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    std::string text;
    ASSERT_TRUE(WyTest::ReadFileBytes(WyKeepList::Path(), &text));
    EXPECT_EQ(text, "# kept since May\r\n" + plain + "\r\nnosuch:*x*\r\nno rule\r\nnosuch:*more*\r\n");
}
