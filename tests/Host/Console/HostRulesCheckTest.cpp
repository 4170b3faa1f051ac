// HostRulesCheckTest.cpp: "wytrace check-rules" on a table of broken documents: each problem
// named with its line, and the verdict the same as the engine's own when "list" loads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/HostFixture.h"

using namespace WyHostTest;

namespace {

// A small valid document, one element a line, so that a case can replace a line by number.
std::vector<std::string> BaseLines() {
    return {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
        "<trace>",
        "<filters><filter name=\"f\" column=\"filename\" relation=\"is\" value=\"x\" action=\"exclude\"/></filters>",
        "<tree>",
        "<node name=\"g\" type=\"group\"><title>G</title><iconurl>i</iconurl>",
        "<node name=\"a\" type=\"item\" recommend=\"true\"><title>A</title><iconurl>i</iconurl>",
        "<atom type=\"file\" path=\"%TEMP%\\wy-check-none\" filter=\"f\"/>",
        "</node>",
        "</node>",
        "</tree>",
        "</trace>",
    };
}

struct Case {
    const char* name;
    int line;                 // the line to replace (1-based), 0: none
    const char* replacement;  // its new text
    const char* says;         // what check-rules must print
    bool loads;               // the engine's verdict
    const char* alsoSays = nullptr;  // a second problem it must name as well
};

const Case kCases[] = {
    {"valid", 0, "", "0 errors, 0 warnings; the engine loads it.", true},
    {"notutf8", 6,
     "<node name=\"a\" type=\"item\" "
     "recommend=\"true\"><title>\xE9t\xE9</title><iconurl>i</iconurl>",
     ":6: error: not UTF-8", false},
    {"xmlerror", 8, "</nod>",
     ": error: not well-formed XML: an end tag does not match the element it closes", false},
    {"nofilters", 3, "", ":2: error: <trace> has no <filters> element", false},
    {"noicon", 6, "<node name=\"a\" type=\"item\" recommend=\"true\"><title>A</title>",
     ":6: error: node \"a\" has no <iconurl> text", false},
    {"notype", 5, "<node name=\"g\"><title>G</title><iconurl>i</iconurl>",
     ":5: error: node \"g\" has no type", false},
    {"recommend", 6,
     "<node name=\"a\" type=\"item\" recommend=\"TRUE\"><title>A</title><iconurl>i</iconurl>",
     ":6: error: node \"a\": recommend must be \"true\" or \"false\", not \"TRUE\"", false},
    {"atomtype", 7, "<atom type=\"fil\" path=\"x\"/>", ":7: error: unknown atom type \"fil\"",
     false},
    {"duplicate", 8,
     "</node><node name=\"a\" type=\"item\" "
     "recommend=\"true\"><title>A</title><iconurl>i</iconurl></node>",
     ":8: error: duplicate item \"a\"", false},
    {"attribute", 7, "<atom type=\"file\" path=\"x\" pth=\"y\"/>",
     ":7: warning: atom \"file\": unknown attribute \"pth\", not read", true},
    {"filter", 7, "<atom type=\"file\" path=\"x\" filter=\"f|nosuch\"/>",
     ":7: warning: atom \"file\": filter \"nosuch\" is not declared in <filters>", true},
    {"level", 7, "<atom type=\"file\" path=\"x\" level=\"deep\"/>",
     ":7: warning: atom \"file\": level \"deep\" is not a number: the engine leaves this atom out",
     true},
    {"nopath", 7, "<atom type=\"file\" level=\"1\"/>",
     ":7: warning: atom \"file\" without path: the engine leaves this atom out", true},
    // Every problem is named, not only the first of a node.
    {"typeless", 5, "<node name=\"g\"><title>G</title><iconurl>i</iconurl><atom type=\"fil\"/>",
     ":5: error: node \"g\" has no type", false, ":5: error: unknown atom type \"fil\""},
    {"atomintree", 4, "<tree><atom type=\"file\" path=\"x\"/>",
     ":4: warning: an <atom> outside an item (in <tree>): the engine leaves it out", true},
    {"iteminitem", 7,
     "<atom type=\"file\" path=\"x\"/><node name=\"b\" type=\"item\" "
     "recommend=\"true\"><title>B</title>"
     "<iconurl>i</iconurl></node>",
     ":7: warning: a <node> inside item \"a\": an item holds atoms, and the engine leaves it out",
     true},
    {"atominatom", 7, "<atom type=\"file\" path=\"x\"><atom type=\"file\" path=\"y\"/></atom>",
     ":7: warning: an <atom> inside an <atom>: the engine leaves it out", true},
    {"secondtree", 10, "</tree><tree></tree>",
     ":10: warning: a second <tree>: the engine reads only the first", true},
    {"column", 3,
     "<filters><filter name=\"f\" column=\"filname\" relation=\"is\" value=\"x\" "
     "action=\"exclude\"/></filters>",
     ":3: warning: filter \"f\": unknown column \"filname\": no atom asks it, so it judges nothing",
     true},
    {"csidl", 7, "<atom type=\"file\" path=\"&lt;?(csidl)CSIDL_NOPE&gt;\"/>",
     ":7: warning: atom \"file\": unknown special folder \"CSIDL_NOPE\": the atom finds nothing",
     true},
    {"process", 6,
     "<node name=\"a\" type=\"item\" recommend=\"true\" "
     "process=\"chrome.exe|chrome\"><title>A</title>"
     "<iconurl>i</iconurl>",
     ":6: warning: node \"a\": process \"chrome\" is no program's image name (such as chrome.exe)",
     true},
    {"walkoptions", 7,
     "<atom type=\"file\" path=\"%TEMP%\\wy-none\\*\\Cache\" pattern=\"*.log;LOCK\" "
     "removefolder=\"emptied\"/>",
     "0 errors, 0 warnings", true},
    {"pattern", 7, "<atom type=\"file\" path=\"x\" pattern=\" ; \"/>",
     ":7: warning: atom \"file\": pattern \" ; \" names no file: the engine leaves this atom out",
     true},
    {"removefolder", 7, "<atom type=\"file\" path=\"x\" removefolder=\"all\"/>",
     ":7: warning: atom \"file\": removefolder \"all\" is none of no, emptied, self", true},
    {"foldername", 7, "<atom type=\"file\" path=\"&lt;?(folder)LocalAppdata&gt;\\x\"/>",
     ":7: warning: atom \"file\": no folder is named \"LocalAppdata\"", true},
    {"knownrefused", 7, "<atom type=\"file\" path=\"&lt;?(folder)WinDir&gt;\"/>",
     ":7: warning: atom \"file\": its folder is ", true, ": the engine never walks it"},
    {"detect", 7,
     "<detect type=\"registry\" path=\"HKCU\\x\"/><detect type=\"file\" "
     "path=\"&lt;?(folder)AppData&gt;\\x\"/>",
     ":7: warning: <detect> type \"registry\" is neither file nor reg: the engine ignores it",
     true},
    {"exclude", 7, "<exclude type=\"folder\"/>",
     ":7: warning: <exclude> without path: the item offers nothing", true},
};

std::string Document(const Case& c) {
    std::vector<std::string> lines = BaseLines();
    if (c.line) lines[c.line - 1] = c.replacement;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

WyTest::ProcessResult Host(const std::wstring& args) {
    return WyTest::RunProcess(L"\"" + HostExe() + L"\" " + args);
}

}  // namespace

TEST(HostCheckRules, NamesTheLineAndAgreesWithTheEngine) {
    WyTest::TempDir dir(L"check");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = dir / (WyTest::FromUtf8(c.name) + L".xml");
        ASSERT_TRUE(WyTest::WriteFileBytes(path, Document(c)));
        WyTest::ProcessResult check = Host(L"check-rules \"" + path + L"\"");
        EXPECT_TRUE(Contains(check.output, c.says)) << check.output;
        if (c.alsoSays) {
            EXPECT_TRUE(Contains(check.output, c.alsoSays)) << check.output;
        }
        EXPECT_EQ(check.exitCode, c.loads ? 0u : 1u) << check.output;
        WyTest::ProcessResult list = Host(L"list --rules \"" + path + L"\"");
        EXPECT_EQ(list.exitCode, check.exitCode) << "the engine disagrees:\n" << list.output;
        if (!c.loads) {
            EXPECT_TRUE(Contains(list.output, c.says)) << list.output;
        }
    }
}

TEST(HostCheckRules, TheFileItselfAndTheDefaultRules) {
    WyTest::TempDir dir(L"check");
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"empty.xml", ""));
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"utf16.xml", std::string("\xFF\xFE<\0t\0", 6)));
    const struct {
        std::wstring path;
        const char* says;
        DWORD exitCode;
    } cases[] = {
        {dir / L"missing.xml", "missing.xml: error: not found", 1},
        {dir / L"empty.xml", "empty.xml: error: is empty", 1},
        {dir / L"utf16.xml", "utf16.xml:1: error: not UTF-8: the file is UTF-16", 1},
        {WyTest::ExeFolder() + L"\\TraceClearReg.xml", "0 errors, 0 warnings", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        WyTest::ProcessResult check = Host(L"check-rules \"" + c.path + L"\"");
        EXPECT_EQ(check.exitCode, c.exitCode) << check.output;
        EXPECT_TRUE(Contains(check.output, c.says)) << check.output;
        EXPECT_TRUE(Contains(check.output, c.exitCode ? ": 1 error, 0 warnings;" : ": 0 errors, 0 warnings;"))
            << check.output;
        EXPECT_EQ(Host(L"list --rules \"" + c.path + L"\"").exitCode, c.exitCode);
    }
    EXPECT_EQ(Host(L"check-rules").exitCode, 2u);
}
