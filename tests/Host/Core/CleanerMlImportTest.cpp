// CleanerMlImportTest.cpp: the CleanerML importer on small cleaners written here: each search
// kind and command, the variables and words of paths, simple regular expressions, what is
// passed over (other systems) and what is left out and named.
#include <gtest/gtest.h>

#include <string>

#include "CleanerMlImporter.h"
#include "ImportedRules.h"
#include "support/TestSupport.h"

namespace {

using WyTest::ToUtf8;

ImportResult Import(const std::string& xml) {
    ImportResult result;
    CCleanerMlImporter::Import(xml, L"test.xml", &result);
    return result;
}

std::string Cleaner(const std::string& body, const std::string& attributes = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cleaner id=\"maker\"" + attributes +
           "><label>Maker App</label><description>An app</description>" + body + "</cleaner>";
}

std::string Option(const std::string& id, const std::string& actions,
                   const std::string& extra = "") {
    return "<option id=\"" + id + "\"><label>" + id + " label</label><description>Delete " + id +
           "</description>" + extra + actions + "</option>";
}

std::wstring Attributes(const ImportedElement& element) {
    std::wstring text;
    for (const auto& attribute : element.attributes)
        text += (text.empty() ? L"" : L" ") +
                std::wstring(attribute.first.begin(), attribute.first.end()) + L"=" +
                attribute.second;
    return text;
}

TEST(CleanerMlImport, SearchesBecomeFileAtomsWithTheirDetection) {
    const std::string actions =
        "<action command=\"delete\" search=\"file\" path=\"$localappdata\\Maker\\app.log\"/>"
        "<action command=\"delete\" search=\"glob\" path=\"${APPDATA}\\Maker\\*\\*.tmp\"/>"
        "<action command=\"delete\" search=\"walk.files\" path=\"%LocalAppData%\\Maker\\Cache\\\"/>"
        "<action command=\"delete\" search=\"walk.all\" path=\"~\\.maker\\sessions\"/>"
        "<action search=\"walk.top\" path=\"$$base$$\\Temp\"/>"
        "<action command=\"delete\" search=\"walk.files\" path=\"$localappdata\\Maker\\Logs\" "
        "regex=\"\\.(log|old)$\" nregex=\"^keep\"/>"
        "<action command=\"winreg\" path=\"HKCU\\Software\\Maker\\Recent\" name=\"Last\"/>"
        "<action command=\"delete\" search=\"file\" path=\"/var/log/maker.log\"/>"
        "<action command=\"delete\" search=\"file\" os=\"linux\" path=\"~/.maker/x\"/>";
    const ImportResult result =
        Import(Cleaner("<var name=\"base\"><value "
                       "os=\"windows\">$localappdata\\Maker2</value><value os=\"windows\">"
                       "%ProgramData%\\Maker</value><value os=\"linux\">/opt/maker</value></var>" +
                       Option("cache", actions)));
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(result.entries[0].outcome, ImportOutcome::kWhole) << ToUtf8(result.entries[0].why);
    ASSERT_EQ(result.items.size(), 1u);
    const ImportedItem& item = result.items[0];
    EXPECT_EQ(item.name, L"maker.cache");
    EXPECT_EQ(item.title, L"cache label");
    EXPECT_EQ(item.group, L"maker");
    EXPECT_EQ(item.groupTitle, L"Maker App");
    EXPECT_EQ(item.tips, L"Delete cache");
    EXPECT_TRUE(item.recommend);
    const std::wstring local = L"<?(folder)LocalAppData>\\Maker";
    const std::vector<std::wstring> atoms = {
        L"type=file path=" + local + L" filename=app.log level=1",
        L"type=file path=<?(folder)AppData>\\Maker\\* pattern=*.tmp level=1",
        L"type=file path=" + local + L"\\Cache pattern=* level=-1",
        L"type=file path=<?(folder)UserProfile>\\.maker\\sessions pattern=* level=-1 "
        L"removefolder=emptied",
        L"type=file path=<?(folder)LocalAppData>\\Maker2\\Temp pattern=* level=-1 "
        L"removefolder=self",
        L"type=file path=<?(folder)CommonAppData>\\Maker\\Temp pattern=* level=-1 "
        L"removefolder=self",
        L"type=file path=" + local + L"\\Logs pattern=*.log;*.old level=-1",
        L"type=reg path=HKEY_CURRENT_USER\\Software\\Maker\\Recent valuename=Last",
    };
    ASSERT_EQ(item.atoms.size(), atoms.size());
    for (size_t i = 0; i < atoms.size(); ++i) EXPECT_EQ(Attributes(item.atoms[i]), atoms[i]);
    // Each action's folder or key shows the program is there; the nregex is an exclusion.
    ASSERT_EQ(item.detects.size(), atoms.size());
    EXPECT_EQ(Attributes(item.detects[0]), L"type=file path=" + local);
    EXPECT_EQ(Attributes(item.detects.back()),
              L"type=reg path=HKEY_CURRENT_USER\\Software\\Maker\\Recent");
    ASSERT_EQ(item.excludes.size(), 1u);
    EXPECT_EQ(Attributes(item.excludes[0]), L"type=folder path=" + local + L"\\Logs pattern=keep*");
}

TEST(CleanerMlImport, WarningsRunningProgramsAndWhatIsLeftOut) {
    const std::string good = "<action search=\"walk.files\" path=\"$localappdata\\Maker\\Cache\"/>";
    struct Case {
        std::string action;
        const char* why;
    } const cases[] = {
        {"<action command=\"ini\" search=\"file\" path=\"$appdata\\m.ini\" section=\"Recent\"/>",
         "the command ini is not carried over"},
        {"<action command=\"truncate\" search=\"file\" path=\"$appdata\\m.log\"/>",
         "the command truncate"},
        {"<action command=\"delete\" search=\"deep\" path=\"~\"/>",
         "search deep is not carried over"},
        {"<action command=\"delete\" search=\"walk.all\" type=\"d\" path=\"$appdata\\M\"/>",
         "removing folders as such"},
        {"<action command=\"delete\" search=\"walk.files\" path=\"$appdata\\M\" wholeregex=\"x\"/>",
         "a regular expression over the whole path"},
        {"<action command=\"delete\" search=\"walk.files\" path=\"$appdata\\M\" "
         "regex=\"^f_[0-9]+$\"/>",
         "the regular expression ^f_[0-9]+$ is not carried over"},
        {"<action command=\"delete\" search=\"glob\" path=\"$appdata\\M\\*.[0-9]\"/>",
         "a glob with [...]"},
        {"<action command=\"delete\" search=\"walk.files\" path=\"$HOMEFOLDER\\M\"/>",
         "the word $HOMEFOLDER has no known folder here"},
        {"<action command=\"delete\" search=\"walk.files\" path=\"$$nothing$$\\M\"/>",
         "the variable $$nothing$$ has no value for Windows"},
        {"<action command=\"delete\" search=\"walk.files\" path=\"$localappdata\"/>",
         "the pattern * would take everything in %LocalAppData%"},
        {"<action command=\"winreg\" path=\"HKCU\\Software\"/>", "is a top key of its root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const ImportResult result = Import(Cleaner(
            "<running type=\"exe\">maker.exe</running><running type=\"exe\">mk.exe</running>"
            "<running type=\"pathname\">$localappdata\\Maker\\lock</running>" +
            Option("logs", good + c.action, "<warning>Loses the undo history</warning>")));
        ASSERT_EQ(result.entries.size(), 1u);
        const ImportedEntry& entry = result.entries[0];
        EXPECT_EQ(entry.outcome, ImportOutcome::kPart);
        ASSERT_EQ(entry.notes.size(), 2u);
        EXPECT_NE(ToUtf8(entry.notes[0].why).find(c.why), std::string::npos)
            << ToUtf8(entry.notes[0].why);
        EXPECT_NE(ToUtf8(entry.notes[0].key).find("action "), std::string::npos);
        EXPECT_EQ(entry.notes[1].key, L"running pathname=$localappdata\\Maker\\lock");
        ASSERT_EQ(result.items.size(), 1u);
        EXPECT_FALSE(result.items[0].recommend);
        EXPECT_EQ(result.items[0].tips, L"Loses the undo history");
        EXPECT_EQ(result.items[0].atoms.size(), 1u);
        EXPECT_EQ(result.items[0].process, L"maker.exe|mk.exe");
    }
}

TEST(CleanerMlImport, DocumentsThatGiveNothing) {
    struct Case {
        std::string xml;
        const char* entry;
        const char* why;
    } const cases[] = {
        {"<html/>", "test.xml", "not a CleanerML document"},
        {"<cleaner><label>x</label></cleaner>", "test.xml", "a <cleaner> without an id"},
        {Cleaner(Option("a", "<action search=\"file\" path=\"$localappdata\\a\"/>"),
                 " os=\"linux\""),
         "maker", "a cleaner for another system (os=linux)"},
        {Cleaner(Option("unix", "<action search=\"file\" path=\"/tmp/x\"/>")), "maker.unix",
         "none of its actions is for Windows"},
        {Cleaner(
             Option("ini", "<action command=\"json\" search=\"file\" path=\"$appdata\\a.json\"/>")),
         "maker.ini", "none of its actions could be carried over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const ImportResult result = Import(c.xml);
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_EQ(ToUtf8(result.entries[0].entry), c.entry);
        EXPECT_EQ(result.entries[0].outcome, ImportOutcome::kNone);
        EXPECT_EQ(ToUtf8(result.entries[0].why), c.why);
        EXPECT_TRUE(result.items.empty());
    }
}

}  // namespace
