// Winapp2ImportTest.cpp: the winapp2.ini importer on small fixtures of the format: what each
// key becomes, the item's name, group and recommendation, and every branch of what is left out
// (in part, with the key and why; not at all, with why).
#include <gtest/gtest.h>

#include <string>

#include "ImportedRules.h"
#include "Winapp2Importer.h"
#include "support/TestSupport.h"

namespace {

using WyTest::ToUtf8;

ImportResult Import(const std::wstring& text) {
    ImportResult result;
    CWinapp2Importer::Import(text, &result);
    return result;
}

const ImportedItem* FindItem(const ImportResult& result, const std::wstring& name) {
    for (const ImportedItem& item : result.items)
        if (item.name == name) return &item;
    return nullptr;
}

// "tag attr=value attr=value" of each element, for comparing whole lists at once.
std::vector<std::wstring> Shown(const std::vector<ImportedElement>& elements) {
    std::vector<std::wstring> shown;
    for (const ImportedElement& element : elements) {
        std::wstring text = std::wstring(element.tag.begin(), element.tag.end());
        for (const auto& attribute : element.attributes)
            text += L" " + std::wstring(attribute.first.begin(), attribute.first.end()) + L"=" +
                    attribute.second;
        shown.push_back(text);
    }
    return shown;
}

TEST(Winapp2Import, EachKeyBecomesWhatTheEngineReads) {
    const ImportResult result = Import(
        L"; Version: 1\r\n"
        L"[Maker App *]\r\n"
        L"LangSecRef=3021\r\n"
        L"Detect=HKCU\\Software\\Maker\\App\r\n"
        L"DetectFile=%LocalAppData%\\Maker\\App*\r\n"
        L"FileKey1=%LocalAppData%\\Maker\\App\\Cache|*.*|RECURSE\r\n"
        L"FileKey2=%AppData%\\Maker\\App*\\User Data\\*\\Logs|*.log;LOCK|REMOVESELF\r\n"
        L"FileKey3=%ProgramFiles%\\Maker\\App\\logs|*.txt\r\n"
        L"RegKey1=HKCU\\Software\\Maker\\App\\Recent\r\n"
        L"RegKey2=HKLM\\Software\\Maker\\App|LastFile\r\n"
        L"ExcludeKey1=FILE|%LocalAppData%\\Maker\\App\\Cache\\|keep.db\r\n"
        L"ExcludeKey2=PATH|%LocalAppData%\\Maker\\App\\Cache\\Saved\\|*.cfg\r\n"
        L"ExcludeKey3=REG|HKCU\\Software\\Maker\\App\\Recent\\Pinned\r\n");
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(result.entries[0].outcome, ImportOutcome::kWhole);
    const ImportedItem* item = FindItem(result, L"Maker App");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->group, L"Applications");
    EXPECT_TRUE(item->recommend);
    const std::wstring local = L"<?(folder)LocalAppData>\\Maker\\App";
    EXPECT_EQ(
        Shown(item->detects),
        (std::vector<std::wstring>{L"detect type=reg path=HKEY_CURRENT_USER\\Software\\Maker\\App",
                                   L"detect type=file path=" + local + L"*"}));
    EXPECT_EQ(
        Shown(item->excludes),
        (std::vector<std::wstring>{
            L"exclude type=file path=" + local + L"\\Cache pattern=keep.db",
            L"exclude type=folder path=" + local + L"\\Cache\\Saved pattern=*.cfg",
            L"exclude type=reg path=HKEY_CURRENT_USER\\Software\\Maker\\App\\Recent\\Pinned"}));
    EXPECT_EQ(
        Shown(item->atoms),
        (std::vector<std::wstring>{
            L"atom type=file path=" + local + L"\\Cache pattern=*.* level=-1 removefolder=emptied",
            L"atom type=file path=<?(folder)AppData>\\Maker\\App*\\User Data\\*\\Logs "
            L"pattern=*.log;LOCK level=-1 removefolder=self",
            // Both program folders of a 64-bit system, as the format means it.
            L"atom type=file path=<?(folder)ProgramFiles>\\Maker\\App\\logs pattern=*.txt level=1",
            L"atom type=file path=<?(folder)ProgramFiles64>\\Maker\\App\\logs pattern=*.txt "
            L"level=1",
            L"atom type=reg path=HKEY_CURRENT_USER\\Software\\Maker\\App\\Recent",
            L"atom type=reg path=HKEY_LOCAL_MACHINE\\Software\\Maker\\App valuename=LastFile"}));
}

TEST(Winapp2Import, NamesGroupsAndRecommendation) {
    const ImportResult result = Import(
        L"[Game Launcher *]\nSection=Games\nDefault=False\nFileKey1=%AppData%\\L\\logs|*.log\n\n"
        L"[Risky *]\nLangSecRef=9999\nWarning=Signs you out of every "
        L"site.\nFileKey1=%AppData%\\R|*.tmp\n"
        L"[Plain]\nFileKey1=%AppData%\\P|*.tmp\n"
        L"[Plain *]\nLangSecRef=3024\nDefault=True\nFileKey1=%AppData%\\P2|*.tmp\n");
    struct Case {
        const wchar_t* name;
        const wchar_t* group;
        bool recommend;
        const wchar_t* tips;
    } const cases[] = {
        {L"Game Launcher", L"Games", false, L""},
        {L"Risky", L"LangSecRef 9999", false, L"Signs you out of every site."},
        {L"Plain", L"Other", true, L""},
        {L"Plain (2)", L"Utilities", true, L""},  // the same name again
    };
    ASSERT_EQ(result.items.size(), 4u);
    for (const Case& c : cases) {
        const ImportedItem* item = FindItem(result, c.name);
        ASSERT_TRUE(item) << ToUtf8(c.name);
        EXPECT_EQ(item->group, c.group) << ToUtf8(c.name);
        EXPECT_EQ(item->recommend, c.recommend) << ToUtf8(c.name);
        EXPECT_EQ(item->tips, c.tips) << ToUtf8(c.name);
    }
    EXPECT_EQ(result.entries[3].entry, L"Plain *");
    EXPECT_EQ(result.entries[3].item, L"Plain (2)");
}

// One entry a case, each with a key that is carried over beside the one that is not: the
// entry comes in part, the note names the key and says why.
TEST(Winapp2Import, WhatIsLeftOutIsNamedWithTheReason) {
    struct Case {
        const wchar_t* key;
        const char* why;
    } const cases[] = {
        {L"FileKey2=%SystemDrive%|*.*|RECURSE", "its folder would be the drive root"},
        {L"FileKey2=C:\\|*.log", "its folder would be the drive root"},
        {L"FileKey2=%SystemDrive%\\Users|*.log|RECURSE", "the Users folder"},
        {L"FileKey2=%UserProfile%|*.log", "the user's whole profile"},
        {L"FileKey2=%UserProfile%\\*\\Cache|*",
         "its wildcards would walk the user's whole profile"},
        {L"FileKey2=%SystemDrive%\\*\\Logs|*.log", "its wildcards would walk the drive root"},
        {L"FileKey2=%WinDir%\\*\\Logs|*.log",
         "its wildcards would walk %WinDir%, which the engine"},
        {L"FileKey2=%WinDir%|*.log", "its folder is %WinDir% itself"},
        {L"FileKey2=%WinDir%\\System32|*.log", "its folder is %WinDir%\\System32 itself"},
        {L"FileKey2=%ProgramFiles%|*.log", "its folder is %ProgramFiles% itself"},
        {L"FileKey2=%Documents%|*.tmp", "its folder is %Documents% itself"},
        {L"FileKey2=%CommonAppData%|*.log", "its folder is %CommonAppData% itself"},
        {L"FileKey2=%LocalAppData%|*", "the pattern * would take everything in %LocalAppData%"},
        {L"FileKey2=%AppData%|*.*|RECURSE", "the pattern * would take everything in %AppData%"},
        {L"FileKey2=%AppData%\\App\\..\\..|*.log", "climbs with \"..\""},
        {L"FileKey2=%Nowhere%\\App|*.log", "the word %Nowhere% has no known folder here"},
        {L"FileKey2=%AppData%\\App", "no file pattern"},
        {L"FileKey2=%AppData%\\App|sub\\*.log", "a pattern with a folder in it"},
        {L"FileKey2=%AppData%\\App|*.log|RECURSIVE", "unknown option RECURSIVE"},
        {L"RegKey2=HKCU", "a whole registry root"},
        {L"RegKey2=HKCU\\Software", "is a top key of its root"},
        {L"RegKey2=HKLM\\Software\\Microsoft\\Windows\\CurrentVersion",
         "the settings of the whole system"},
        {L"RegKey2=HKCU\\Software\\App*\\Recent", "wildcards in a registry key"},
        {L"RegKey2=HKXX\\Software\\App", "no registry root the engine knows"},
        {L"DetectOS=10.0|", "Windows versions"},
        {L"SpecialDetect=DET_CHROME", "detection of the format's own program"},
        {L"Detect2=HKCU\\Software\\Other*", "wildcards in a registry key"},
        {L"Frobnicate=1", "unknown key"},
    };
    std::wstring text;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        text += L"[Case " + std::to_wstring(i) + L" *]\nDetect1=HKCU\\Software\\App\n"
                L"FileKey1=%LocalAppData%\\App\\Cache|*.tmp\n" + cases[i].key + L"\n";
    const ImportResult result = Import(text);
    ASSERT_EQ(result.entries.size(), sizeof(cases) / sizeof(cases[0]));
    for (size_t i = 0; i < result.entries.size(); ++i) {
        const ImportedEntry& entry = result.entries[i];
        SCOPED_TRACE(ToUtf8(cases[i].key));
        EXPECT_EQ(entry.outcome, ImportOutcome::kPart);
        ASSERT_EQ(entry.notes.size(), 1u);
        EXPECT_EQ(entry.notes[0].key, cases[i].key);
        EXPECT_NE(ToUtf8(entry.notes[0].why).find(cases[i].why), std::string::npos)
            << ToUtf8(entry.notes[0].why);
        ASSERT_TRUE(FindItem(result, L"Case " + std::to_wstring(i)));
        EXPECT_EQ(FindItem(result, L"Case " + std::to_wstring(i))->atoms.size(), 1u);
    }
}

// Entries of which nothing safe remains: no item, and the reason.
TEST(Winapp2Import, EntriesThatCannotBeCarriedOverAtAll) {
    struct Case {
        const wchar_t* entry;
        const char* why;
    } const cases[] = {
        {L"[No Keys *]\nLangSecRef=3021\nDetect=HKCU\\Software\\A\n",
         "it has no FileKey or RegKey"},
        {L"[All Refused *]\nFileKey1=%WinDir%|*.*\nRegKey1=HKCU\\Software\n",
         "none of its FileKey and RegKey keys could be carried over"},
        // Without its exclusion the entry would remove what it means to keep.
        {L"[Lost Exclusion *]\nFileKey1=%AppData%\\A|*\nExcludeKey1=FILE|%Elsewhere%\\A|keep.db\n",
         "an ExcludeKey could not be carried over"},
        {L"[Odd Exclusion *]\nFileKey1=%AppData%\\A|*\nExcludeKey1=DIR|%AppData%\\A|keep.db\n",
         "an ExcludeKey could not be carried over"},
        // Without its detection the entry would be offered on every machine.
        {L"[Lost Detection *]\nDetectFile=%Elsewhere%\\A\nFileKey1=%AppData%\\A|*.log\n",
         "none of its detection could be carried over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.entry));
        const ImportResult result = Import(c.entry);
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_EQ(result.entries[0].outcome, ImportOutcome::kNone);
        EXPECT_TRUE(result.entries[0].item.empty());
        EXPECT_NE(ToUtf8(result.entries[0].why).find(c.why), std::string::npos)
            << ToUtf8(result.entries[0].why);
        EXPECT_TRUE(result.items.empty());
    }
}

}  // namespace
