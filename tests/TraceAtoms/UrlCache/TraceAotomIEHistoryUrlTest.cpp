// TraceAotomIEHistoryUrlTest.cpp: the typed-address and visited-page atom on the test's private
// HKEY_CURRENT_USER and the prefix's URL cache: what a scan offers, and that a clean removes
// exactly the selected traces.
#include <windows.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <map>
#include <string>
#include <vector>

#include "TraceAtoms/CleanHistoryRow.h"
#include "TraceAtoms/TraceAotomIEHistoryUrl.h"
#include "WyTraceVocabulary.h"
#include "support/PredefKeyOverride.h"
#include "support/TestDoubles.h"
#include "support/UrlCacheEntries.h"

using namespace WyTest;
using namespace BrowserTest;

namespace {

const wchar_t kTypedKey[] = L"Software\\Microsoft\\Internet Explorer\\TypedURLs";

std::wstring Field(const CTraceData& trace, const wchar_t* key) {
    auto it = trace.m_mapString.find(key);
    return it == trace.m_mapString.end() ? L"" : it->second;
}

class HistoryUrlAtomTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_override.active());
        m_atom.m_strName = L"ieaddresses";
        m_atom.m_pCallBack = &m_callBack;
        const std::wstring host = L"http://" + m_token + L".test/";
        m_typed = {{L"url1", host + L"typed"}, {L"url2", L"example.org"}, {L"url3", L""}};
        for (const auto& value : m_typed)
            ASSERT_TRUE(m_override.SetString(kTypedKey, value.first.c_str(), value.second));
        m_visited = {host + L"page", L"https://" + m_token + L".test/b?q=1",
                     L"file:///C:/" + m_token + L"/c.txt", host + std::wstring(2100, L'x')};
        for (const std::wstring& address : m_visited) ASSERT_TRUE(AddVisited(address));
    }
    void TearDown() override {
        for (const std::wstring& address : m_visited) RemoveVisited(address);
    }

    // The traces of this test's own addresses, by their "url"; the others are deselected.
    std::map<std::wstring, CTraceData*> ScanOwn() {
        m_callBack.m_vecAdded.clear();
        EXPECT_TRUE(m_atom.Scan());
        std::map<std::wstring, CTraceData*> own;
        for (const CTraceDataPtr& trace : m_atom.m_vecTrace) {
            const std::wstring url = Field(*trace, TraceField::kUrl);
            if (url.find(m_token) == std::wstring::npos && url != L"example.org")
                trace->m_bCheck = FALSE;
            else own[url] = trace.get();
        }
        return own;
    }

    bool HasTyped(const wchar_t* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kTypedKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return false;
        const bool has = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) ==
                         ERROR_SUCCESS;
        RegCloseKey(key);
        return has;
    }

    WyTest::CPredefKeyOverride m_override{HKEY_CURRENT_USER};
    std::wstring m_token = WyTest::UniqueName(L"wyurl");
    std::vector<std::pair<std::wstring, std::wstring>> m_typed;
    std::vector<std::wstring> m_visited;  // http, https with a query, file, over 2 KB
    CTraceAotomIEHistoryUrl m_atom;
    RecordingCallBack m_callBack;
    RecordingHistory m_history;
};

}  // namespace

TEST_F(HistoryUrlAtomTest, ScanOffersTypedAddressesAndVisitedWebPages) {
    const std::map<std::wstring, CTraceData*> own = ScanOwn();

    struct Expected {
        std::wstring url;
        const wchar_t* nameField;
        std::wstring name;
    };
    const std::vector<Expected> expected = {
        {m_typed[0].second, TraceField::kValueName, L"url1"},
        {L"example.org", TraceField::kValueName, L"url2"},  // typed text is not filtered
        {m_visited[0], TraceField::kEntryName, VisitedName(m_visited[0])},
        {m_visited[1], TraceField::kEntryName, VisitedName(m_visited[1])},
        {m_visited[3], TraceField::kEntryName, VisitedName(m_visited[3])},  // read on regrowth
    };
    EXPECT_EQ(expected.size(), own.size());  // no empty value, no file entry
    for (const Expected& e : expected) {
        auto it = own.find(e.url);
        ASSERT_NE(own.end(), it) << WyTest::ToUtf8(e.url.substr(0, 60));
        const CTraceData& trace = *it->second;
        EXPECT_EQ(TRACE_IEHISTORYURL, trace.m_nType);
        EXPECT_EQ(e.name, Field(trace, e.nameField));
        EXPECT_EQ(1u, trace.m_mapNumber.at(TraceField::kTraceCount));
    }
    EXPECT_EQ(m_atom.m_vecTrace.size(), m_callBack.m_vecAdded.size());
}

TEST_F(HistoryUrlAtomTest, CleanRemovesTheSelectedAddressesOnly) {
    std::map<std::wstring, CTraceData*> own = ScanOwn();
    ASSERT_EQ(5u, own.size());
    own[L"example.org"]->m_bCheck = FALSE;
    own[m_visited[1]]->m_bCheck = FALSE;
    // An address typed after the scan is not one the user was shown.
    const std::wstring later = L"http://" + m_token + L".test/later";
    ASSERT_TRUE(m_override.SetString(kTypedKey, L"url4", later));

    EXPECT_TRUE(m_atom.Clean({{TraceField::kTraceCount, own.size()}}));

    EXPECT_FALSE(HasTyped(L"url1"));
    EXPECT_TRUE(HasTyped(L"url2"));
    EXPECT_TRUE(HasTyped(L"url3"));
    EXPECT_TRUE(HasTyped(L"url4"));
    EXPECT_FALSE(HasVisited(m_visited[0]));
    EXPECT_TRUE(HasVisited(m_visited[1]));
    EXPECT_TRUE(HasVisited(m_visited[2]));
    EXPECT_FALSE(HasVisited(m_visited[3]));
    EXPECT_EQ(2u, m_atom.m_mapStat[TraceField::kTraceCount]);
    ASSERT_EQ(3u, m_history.m_vecRows.size());
    EXPECT_EQ("IEUrl", m_history.m_vecRows[0].type);
    // The history every user can read keeps the address's site only.
    EXPECT_EQ(SiteOfAddress(m_typed[0].second), m_history.m_vecRows[0].path);
    EXPECT_EQ(std::wstring::npos, m_history.m_vecRows[0].path.find(L"/typed"));

    const std::map<std::wstring, CTraceData*> again = ScanOwn();
    EXPECT_EQ(3u, again.size());
    EXPECT_EQ(1u, again.count(L"example.org"));
    EXPECT_EQ(1u, again.count(m_visited[1]));
    EXPECT_EQ(1u, again.count(later));
}

TEST_F(HistoryUrlAtomTest, ATypedValueThatNowHoldsAnotherAddressIsKept) {
    std::map<std::wstring, CTraceData*> own = ScanOwn();
    ASSERT_EQ(1u, own.count(m_typed[0].second));
    for (auto& entry : own) entry.second->m_bCheck = entry.first == m_typed[0].second;
    // The browser moved the addresses along: url1 now holds a newer one.
    const std::wstring newer = L"http://" + m_token + L".test/newer";
    ASSERT_TRUE(m_override.SetString(kTypedKey, L"url1", newer));

    m_atom.Clean({{TraceField::kTraceCount, own.size()}});

    EXPECT_TRUE(HasTyped(L"url1"));
    EXPECT_EQ(1u, ScanOwn().count(newer));
}

TEST(HistoryUrlAtomParseTest, TheTypeMustBeExactlyItsOwn) {
    const struct {
        const char* xml;
        BOOL parses;
    } cases[] = {
        {"<atom type=\"iehistoryurl\"/>", TRUE},
        {"<atom type=\"IEHistoryUrl\"/>", FALSE},
        {"<atom/>", FALSE},
    };
    for (const auto& c : cases) {
        tinyxml2::XMLDocument document;
        ASSERT_EQ(tinyxml2::XML_SUCCESS, document.Parse(c.xml));
        CTraceAotomIEHistoryUrl atom;
        EXPECT_EQ(c.parses, atom.Parse(L"item", document.FirstChildElement("atom"))) << c.xml;
    }
}
