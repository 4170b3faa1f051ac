// BrowserRulesTest.cpp: the default rules' browser-database items find the databases of every
// profile by name and empty the history tables only (bookmarks and settings stay).
#include <windows.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <map>
#include <string>

#include "TraceAtoms/TraceFilter.h"
#include "TraceAtoms/TraceItemAtoms.h"
#include "support/SqliteTestKit.h"
#include "support/TestDoubles.h"
#include "support/TestSupport.h"

namespace {

using SqliteTest::Exec;
using SqliteTest::Scalar;

const char kChromiumHistory[] =
    "CREATE TABLE urls(id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR);"
    "CREATE TABLE visits(id INTEGER PRIMARY KEY, url INTEGER, visit_time INTEGER);"
    "CREATE TABLE downloads(id INTEGER PRIMARY KEY, target_path LONGVARCHAR);"
    "CREATE TABLE keyword_search_terms(keyword_id INTEGER, url_id INTEGER, term LONGVARCHAR);"
    "CREATE TABLE meta(key LONGVARCHAR, value LONGVARCHAR); INSERT INTO meta VALUES('version','1');"
    "INSERT INTO urls VALUES(1,'https://example.org/','Example');"
    "INSERT INTO visits VALUES(1,1,13300000000000000);"
    "INSERT INTO downloads VALUES(1,'C:\\report.pdf');"
    "INSERT INTO keyword_search_terms VALUES(2,1,'private search');";
const char kChromiumWebData[] =
    "CREATE TABLE autofill(name VARCHAR, value VARCHAR, count INTEGER);"
    "INSERT INTO autofill VALUES('email','me@example.org',3);";
const char kFirefoxPlaces[] =
    "CREATE TABLE moz_places(id INTEGER PRIMARY KEY, url LONGVARCHAR);"
    "CREATE TABLE moz_bookmarks(id INTEGER PRIMARY KEY, fk INTEGER, title LONGVARCHAR);"
    "CREATE TABLE moz_historyvisits(id INTEGER PRIMARY KEY, place_id INTEGER, visit_date INTEGER);"
    "CREATE TABLE moz_inputhistory(place_id INTEGER, input LONGVARCHAR, use_count INTEGER);"
    "INSERT INTO moz_places VALUES(1,'https://example.org/');"
    "INSERT INTO moz_bookmarks VALUES(1,1,'Example');"
    "INSERT INTO moz_historyvisits VALUES(1,1,1700000000000000);"
    "INSERT INTO moz_inputhistory VALUES(1,'exa',1);";
const char kFirefoxForms[] =
    "CREATE TABLE moz_formhistory(id INTEGER PRIMARY KEY, fieldname TEXT, value TEXT);"
    "INSERT INTO moz_formhistory VALUES(1,'searchbar-history','private search');";

class BrowserRules : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableW(L"LOCALAPPDATA", (m_home / L"Local").c_str());
        SetEnvironmentVariableW(L"APPDATA", (m_home / L"Roaming").c_str());
        const std::wstring edge = m_home / L"Local\\Microsoft\\Edge\\User Data";
        const std::wstring firefox = m_home / L"Roaming\\Mozilla\\Firefox\\Profiles\\x1.default";
        for (const std::wstring& profile : {edge + L"\\Default", edge + L"\\Profile 2"}) {
            Make(profile + L"\\History", kChromiumHistory);
            Make(profile + L"\\Web Data", kChromiumWebData);
            ASSERT_TRUE(WyTest::WriteFileBytes(profile + L"\\History-journal", ""));
        }
        Make(firefox + L"\\places.sqlite", kFirefoxPlaces);
        Make(firefox + L"\\formhistory.sqlite", kFirefoxForms);
        m_places = firefox + L"\\places.sqlite";

        std::string text;
        ASSERT_TRUE(WyTest::ReadFileBytes(WyTest::ExeFolder() + L"\\TraceClearReg.xml", &text));
        ASSERT_EQ(m_doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
        ASSERT_TRUE(LoadFilters(m_doc.FirstChildElement("trace")->FirstChildElement("filters")));
    }
    void Make(const std::wstring& file, const char* sql) {
        ASSERT_TRUE(WyTest::WriteFileBytes(file, ""));  // makes the folders
        ASSERT_EQ(Exec(file, sql), SQLITE_OK);
    }
    const tinyxml2::XMLElement* Item(const char* name) {
        return FindItem(m_doc.FirstChildElement("trace")->FirstChildElement("tree"), name);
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
    // Scans the item; its traces as "profile\file|table", counted.
    std::map<std::wstring, int> Scan(TraceItemAtoms& atoms, const char* name) {
        std::map<std::wstring, int> found;
        const tinyxml2::XMLElement* item = Item(name);
        if (!item || !atoms.LoadAtoms(item)) {
            ADD_FAILURE() << name;
            return found;
        }
        atoms.SetCallBack(&m_callBack);
        for (const CTraceAtomPtr& atom : atoms.m_vecAtom) {
            atom->Scan();
            for (const CTraceDataPtr& trace : atom->m_vecTrace) {
                std::wstring path = trace->m_mapString[L"filepath"];
                const size_t file = path.rfind(L'\\');
                const size_t profile = path.rfind(L'\\', file - 1);
                ++found[path.substr(profile + 1) + L"|" + trace->m_mapString[L"tablename"]];
            }
        }
        return found;
    }

    WyTest::TempDir m_home{L"profiles"};
    std::wstring m_places;
    tinyxml2::XMLDocument m_doc;
    WyTest::RecordingCallBack m_callBack;
    WyTest::RecordingHistory m_history;
};

TEST_F(BrowserRules, HistoryRecommendedFormDataNot) {
    const std::pair<const char*, bool> items[] = {
        {"chromehistory", true},   {"chromeformdata", false}, {"edgehistory", true},
        {"edgeformdata", false},   {"firefoxhistory", true},  {"firefoxformdata", false},
        {"activityhistory", true},
    };
    for (const auto& item : items) {
        const tinyxml2::XMLElement* node = Item(item.first);
        ASSERT_TRUE(node) << item.first;
        EXPECT_EQ(node->BoolAttribute("recommend"), item.second) << item.first;
    }
}

TEST_F(BrowserRules, EveryProfileByFileName) {
    TraceItemAtoms history, forms, firefox, firefoxForms;
    const std::map<std::wstring, int> expected = {
        {L"Default\\History|urls", 1},       {L"Default\\History|visits", 1},
        {L"Default\\History|downloads", 1},  {L"Default\\History|keyword_search_terms", 1},
        {L"Profile 2\\History|urls", 1},     {L"Profile 2\\History|visits", 1},
        {L"Profile 2\\History|downloads", 1}, {L"Profile 2\\History|keyword_search_terms", 1},
    };
    EXPECT_EQ(Scan(history, "edgehistory"), expected);
    EXPECT_EQ(Scan(forms, "edgeformdata"),
              (std::map<std::wstring, int>{{L"Default\\Web Data|autofill", 1},
                                           {L"Profile 2\\Web Data|autofill", 1}}));
    EXPECT_EQ(Scan(firefoxForms, "firefoxformdata"),
              (std::map<std::wstring, int>{{L"x1.default\\formhistory.sqlite|moz_formhistory", 1}}));
    EXPECT_EQ(Scan(firefox, "firefoxhistory"),
              (std::map<std::wstring, int>{{L"x1.default\\places.sqlite|moz_historyvisits", 1},
                                           {L"x1.default\\places.sqlite|moz_inputhistory", 1}}));
    // Firefox keeps its bookmarks' addresses in moz_places: the clean leaves them.
    for (const CTraceAtomPtr& atom : firefox.m_vecAtom) atom->Clean(TraceStatMap());
    EXPECT_EQ(Scalar(m_places, "SELECT count(*) FROM moz_historyvisits"), 0);
    EXPECT_EQ(Scalar(m_places, "SELECT count(*) FROM moz_inputhistory"), 0);
    EXPECT_EQ(Scalar(m_places, "SELECT count(*) FROM moz_places"), 1);
    EXPECT_EQ(Scalar(m_places, "SELECT count(*) FROM moz_bookmarks"), 1);
}

}  // namespace
