// BrowserRulesTest.cpp: the default rules' browser items: one per browser and kind of data at
// the browser's real Windows location, recommended unless cleaning them costs the user
// something (cookies, site storage, form data), and every trace of a profile offered by exactly
// one item.
#include <windows.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <map>
#include <string>

#include "TraceAtoms/TraceFilter.h"
#include "TraceAtoms/TraceItemAtoms.h"
#include "WyTraceVocabulary.h"
#include "support/BrowserProfileKit.h"
#include "support/TestDoubles.h"
#include "support/TestSupport.h"

namespace {

const struct {
    const char* name;
    const char* type;
    const char* path;
    const char* local;    // null: none
    const char* process;  // the browser's image name, which hosts name when it runs
} kBrowsers[] = {
    {"chrome", "chromium", "%LOCALAPPDATA%\\Google\\Chrome\\User Data", nullptr, "chrome.exe"},
    {"edge", "chromium", "%LOCALAPPDATA%\\Microsoft\\Edge\\User Data", nullptr, "msedge.exe"},
    {"brave", "chromium", "%LOCALAPPDATA%\\BraveSoftware\\Brave-Browser\\User Data", nullptr,
     "brave.exe"},
    {"vivaldi", "chromium", "%LOCALAPPDATA%\\Vivaldi\\User Data", nullptr, "vivaldi.exe"},
    {"opera", "chromium", "%APPDATA%\\Opera Software\\Opera Stable",
     "%LOCALAPPDATA%\\Opera Software\\Opera Stable", "opera.exe"},
    {"firefox", "firefox", "%APPDATA%\\Mozilla\\Firefox", "%LOCALAPPDATA%\\Mozilla\\Firefox",
     "firefox.exe"},
};
const struct {
    const char* data;
    bool recommended;
} kKinds[] = {
    {"history", true},  {"downloads", true}, {"sessions", true},    {"cache", true},
    {"cookies", false}, {"formdata", false}, {"sitestorage", false},
};

class BrowserRules : public ::testing::Test {
protected:
    void SetUp() override {
        std::string text;
        ASSERT_TRUE(WyTest::ReadFileBytes(WyTest::ExeFolder() + L"\\TraceClearReg.xml", &text));
        ASSERT_EQ(m_doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
        ASSERT_TRUE(LoadFilters(m_doc.FirstChildElement("trace")->FirstChildElement("filters")));
    }
    const tinyxml2::XMLElement* Item(const std::string& name) {
        return FindItem(m_doc.FirstChildElement("trace")->FirstChildElement("tree"), name.c_str());
    }
    static const tinyxml2::XMLElement* FindItem(const tinyxml2::XMLElement* parent,
                                                const char* name) {
        for (auto* node = parent->FirstChildElement("node"); node;
             node = node->NextSiblingElement("node")) {
            if (node->Attribute("name", name)) return node;
            if (auto* found = FindItem(node, name)) return found;
        }
        return nullptr;
    }

    tinyxml2::XMLDocument m_doc;
};

TEST_F(BrowserRules, EveryBrowserHasAnItemOfEveryKindAtItsOwnFolder) {
    for (const auto& browser : kBrowsers) {
        for (const auto& kind : kKinds) {
            const std::string name = std::string(browser.name) + kind.data;
            const tinyxml2::XMLElement* item = Item(name);
            ASSERT_TRUE(item) << name;
            EXPECT_EQ(item->BoolAttribute("recommend"), kind.recommended) << name;
            EXPECT_STREQ(item->Attribute("process"), browser.process) << name;
            const tinyxml2::XMLElement* atom = item->FirstChildElement("atom");
            ASSERT_TRUE(atom) << name;
            EXPECT_STREQ(atom->Attribute("type"), browser.type) << name;
            EXPECT_STREQ(atom->Attribute("path"), browser.path) << name;
            EXPECT_STREQ(atom->Attribute("data"), kind.data) << name;
            if (browser.local) {
                EXPECT_STREQ(atom->Attribute("localpath"), browser.local) << name;
            }
            EXPECT_FALSE(atom->NextSiblingElement("atom")) << name;
            TraceItemAtoms atoms;
            ASSERT_TRUE(atoms.LoadAtoms(item)) << name;
            EXPECT_EQ(atoms.m_vecAtom.size(), 1u) << name;
        }
    }
    // The tables the profile atoms clean are no longer offered by table atoms beside them.
    for (const char* gone : {"chromiumhistory", "chromiumwebdata", "firefoxplaces", "firefoxforms"})
        EXPECT_EQ(GetTraceFilters().count(WyTest::FromUtf8(gone)), 0u) << gone;
}

TEST_F(BrowserRules, EachTraceOfAProfileIsOfferedByOneItem) {
    WyTest::TempDir home(L"browserrules");
    SetEnvironmentVariableW(L"LOCALAPPDATA", (home / L"Local").c_str());
    SetEnvironmentVariableW(L"APPDATA", (home / L"Roaming").c_str());
    ASSERT_TRUE(BrowserKit::MakeChromiumUserData(home / L"Local\\Google\\Chrome\\User Data",
                                                 {L"Default", L"Profile 1"}));
    ASSERT_TRUE(BrowserKit::MakeChromiumUserData(home / L"Local\\Microsoft\\Edge\\User Data",
                                                 {L"Default"}));
    // A browser that keeps its one profile in its folder itself, with no profile list.
    ASSERT_TRUE(BrowserKit::MakeChromiumUserData(home / L"Roaming\\Opera Software", {L"Opera Stable"}));
    ASSERT_TRUE(BrowserKit::MakeFirefoxRoot(home / L"Roaming\\Mozilla\\Firefox",
                                            home / L"Local\\Mozilla\\Firefox",
                                            {L"Profiles/k3j9x2ab.default-release"}));

    WyTest::RecordingCallBack callBack;
    std::map<std::wstring, std::string> offeredBy;  // "type|profile|kind|entry" to its item
    std::map<std::string, size_t> traces;
    for (const auto& browser : kBrowsers) {
        for (const auto& kind : kKinds) {
            const std::string name = std::string(browser.name) + kind.data;
            TraceItemAtoms atoms;
            ASSERT_TRUE(atoms.LoadAtoms(Item(name))) << name;
            atoms.SetCallBack(&callBack);
            for (const CTraceAtomPtr& atom : atoms.m_vecAtom) {
                atom->Scan();
                for (const CTraceDataPtr& trace : atom->m_vecTrace) {
                    const std::wstring key = std::to_wstring(trace->m_nType) + L"|" +
                                             trace->m_mapString[TraceField::kProfile] + L"|" +
                                             trace->m_mapString[TraceField::kDataKind] + L"|" +
                                             trace->m_mapString[TraceField::kEntry];
                    EXPECT_TRUE(offeredBy.emplace(key, name).second)
                        << name << " and " << offeredBy[key] << " offer " << WyTest::ToUtf8(key);
                    ++traces[name];
                }
            }
        }
    }
    const std::pair<const char*, size_t> expected[] = {
        {"chromehistory", 5},      {"chromecookies", 5},      {"chromeformdata", 4},
        {"chromedownloads", 2},    {"chromecache", 1},        {"chromesessions", 1},
        {"chromesitestorage", 1},  {"edgehistory", 4},        {"operahistory", 4},
        {"operasessions", 1},      {"operacache", 0},         {"bravehistory", 0},
        {"firefoxhistory", 4},     {"firefoxcache", 1},       {"firefoxdownloads", 1},
        {"firefoxformdata", 4},    {"firefoxsitestorage", 1}, {"vivaldicookies", 0},
    };
    for (const auto& item : expected) EXPECT_EQ(traces[item.first], item.second) << item.first;
}

}  // namespace
