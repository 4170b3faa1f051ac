// HostListTest.cpp: "wytrace list": the tree of a small rules file, a broken one, and the
// choice of the default rules file.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace {

std::wstring HostExe() { return WyTest::ExeFolder() + L"\\wytrace.exe"; }

WyTest::ProcessResult List(const std::wstring& rules) {
    std::wstring args = rules.empty() ? L"" : L" --rules \"" + rules + L"\"";
    return WyTest::RunProcess(L"\"" + HostExe() + L"\" list" + args);
}

const char kRules[] = R"(<?xml version="1.0" encoding="utf-8"?>
<trace>
  <filters>
    <filter name="noini" column="filename" relation="is" value="desktop.ini" action="exclude"/>
  </filters>
  <tree>
    <node name="browsers" type="group">
      <title>Web browsers</title>
      <iconurl>b.png</iconurl>
      <node name="cache" type="item" recommend="true">
        <title>Browser cache</title>
        <tips>Cached pages</tips>
        <iconurl>c.png</iconurl>
        <atom type="file" path="%TEMP%\wy-list-none-1"/>
        <atom type="file" path="%TEMP%\wy-list-none-2"/>
      </node>
      <node name="cookies" type="item" recommend="false">
        <title>Cookies &#233;t&#233;</title>
        <iconurl>k.png</iconurl>
        <atom type="file" path="%TEMP%\wy-list-none-3"/>
      </node>
    </node>
    <node name="clipboard" type="item" recommend="true">
      <title>Clipboard</title>
      <iconurl>x.png</iconurl>
      <atom type="clipbrd"/>
    </node>
  </tree>
</trace>
)";

}  // namespace

TEST(HostList, PrintsTheTreeInDocumentOrder) {
    WyTest::TempDir dir(L"list");
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"rules.xml", kRules));
    WyTest::ProcessResult run = List(dir / L"rules.xml");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const std::string expected =
        "rules: " + WyTest::ToUtf8(dir / L"rules.xml") + "\n"
        "[group] browsers  \"Web browsers\"\n"
        "  [item]  cache  \"Browser cache\"  recommended  atoms: 2\n"
        "          tips: Cached pages\n"
        "  [item]  cookies  \"Cookies \xc3\xa9t\xc3\xa9\"  not recommended  atoms: 1\n"
        "[item]  clipboard  \"Clipboard\"  recommended  atoms: 1\n"
        "3 items\n";
    EXPECT_EQ(run.output, expected);

    run = WyTest::RunProcess(L"\"" + HostExe() + L"\" list --json --rules \"" + (dir / L"rules.xml") + L"\"");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    for (const char* part :
         {"{\"name\":\"browsers\",\"kind\":\"group\",\"group\":\"\"",
          "{\"name\":\"cookies\",\"kind\":\"item\",\"group\":\"browsers\"",
          "\"recommended\":false,\"atoms\":1,\"present\":true}", "\"tips\":\"Cached pages\""})
        EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
}

TEST(HostList, UnloadableRulesFail) {
    WyTest::TempDir dir(L"list");
    struct Case {
        const wchar_t* name;
        const char* text;  // nullptr: the file does not exist
    };
    const Case cases[] = {
        {L"missing.xml", nullptr},
        {L"empty.xml", ""},
        {L"notxml.xml", "<trace><filters>"},
        {L"norecommend.xml",
         "<trace><filters><filter name=\"a\" column=\"filename\" relation=\"is\" value=\"x\" "
         "action=\"exclude\"/></filters><tree><node name=\"x\" type=\"item\"><title>t</title>"
         "<iconurl>i</iconurl></node></tree></trace>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WyTest::ToUtf8(c.name));
        if (c.text) {
            ASSERT_TRUE(WyTest::WriteFileBytes(dir / c.name, c.text));
        }
        WyTest::ProcessResult run = List(dir / c.name);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, 1u) << run.output;
        EXPECT_NE(run.output.find("cannot load the rules " + WyTest::ToUtf8(dir / c.name)),
                  std::string::npos)
            << run.output;
    }
}

// Without --rules: the data folder's file when there is one, else the document beside the host.
TEST(HostList, DefaultRulesFile) {
    wchar_t common[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common)));
    const std::wstring data = std::wstring(common) + L"\\Halvorn\\Sweepkit\\TraceClearReg.xml";
    const std::wstring expected =
        WyTest::FileExists(data) ? data : WyTest::ExeFolder() + L"\\TraceClearReg.xml";
    WyTest::ProcessResult run = List(L"");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output.rfind("rules: " + WyTest::ToUtf8(expected) + "\n", 0), 0u) << run.output;
}
