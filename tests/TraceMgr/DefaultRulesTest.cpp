// DefaultRulesTest.cpp: the shipped rules document loads with the engine, every item has an
// atom that parses, and every filter an atom names is declared.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <set>

#include "RulesTestKit.h"
#include "TraceAtoms/TraceFilter.h"
#include "TraceAtoms/TraceItemAtoms.h"
#include "support/TestSupport.h"

using namespace RulesTest;

namespace {

// The source folder as Wine sees it: a Unix path is reached through drive Z:.
std::wstring SourcePath(const std::wstring& relative) {
    // A root of /src/app turns into Z:\src\app, while a root that already starts with a drive
    // letter keeps it. Slashes are converted in the root only, so callers pass the relative part
    // with backslashes.
    std::wstring root = WY_SOURCE_DIR;
    if (!root.empty() && root[0] == L'/') root = L"Z:" + root;
    for (wchar_t& c : root) {
        if (c == L'/') c = L'\\';
    }
    return root + L"\\" + relative;
}

// Walks depth first in document order. A node typed "item" is taken and not searched further; any
// other node, even one without a type, counts as a group and is descended into. The pointers
// belong to the XML document, which must outlive the list.
void CollectItems(const tinyxml2::XMLElement* parent,
                  std::vector<const tinyxml2::XMLElement*>* items) {
    for (auto* node = parent->FirstChildElement("node"); node;
         node = node->NextSiblingElement("node")) {
        const char* type = node->Attribute("type");
        if (type && std::string(type) == "item") items->push_back(node);
        else CollectItems(node, items);
    }
}

}  // namespace

TEST_F(RulesFixture, DefaultRulesLoadAndEveryItemHasAnAtom) {
    const std::wstring path = SourcePath(L"rules\\TraceClearReg.xml");
    ASSERT_TRUE(m_mgr->LoadRulesFromFile(path.c_str())) << path;

    // The same file is parsed a second time, apart from the engine, so that the engine's items can
    // be held against the raw document.
    std::string text;
    ASSERT_TRUE(WyTest::ReadFileBytes(path, &text));
    tinyxml2::XMLDocument document;
    ASSERT_EQ(tinyxml2::XML_SUCCESS, document.Parse(text.c_str()));
    std::vector<const tinyxml2::XMLElement*> items;
    CollectItems(document.FirstChildElement("trace")->FirstChildElement("tree"), &items);
    ASSERT_FALSE(items.empty());

    // A set, so neither order nor a repeated item name affects the comparison at the end.
    std::set<std::wstring> expected;
    const TraceFilterMap& filters = GetTraceFilters();
    for (const tinyxml2::XMLElement* node : items) {
        TraceItemAtoms atoms;
        ASSERT_TRUE(atoms.LoadAtoms(node)) << node->Attribute("name");
        EXPECT_FALSE(atoms.m_vecAtom.empty()) << node->Attribute("name");
        for (const CTraceAtomPtr& atom : atoms.m_vecAtom) {
            for (const std::wstring& filter : atom->m_setFilter)
                EXPECT_EQ(1u, filters.count(filter)) << node->Attribute("name");
        }
        expected.insert(atoms.m_strItemName);
    }
    // Equality works both ways: it fails for an item the engine left out and for one it holds that
    // the document lacks.
    EXPECT_EQ(expected, ItemNames());
}

namespace {

// Looks at direct children only, so a nested item is reached by finding its group first. The first
// match wins and null means none; a node without a name is passed over, since a std::string cannot
// be built from null.
const tinyxml2::XMLElement* FindNode(const tinyxml2::XMLElement* parent, const char* name) {
    for (auto* node = parent->FirstChildElement("node"); node;
         node = node->NextSiblingElement("node")) {
        const char* own = node->Attribute("name");
        if (own && std::string(own) == name) return node;
    }
    return nullptr;
}

}  // namespace

TEST_F(RulesFixture, DefaultRulesHoldTheBrowserAndClipboardItems) {
    std::string text;
    ASSERT_TRUE(WyTest::ReadFileBytes(SourcePath(L"rules\\TraceClearReg.xml"), &text));
    tinyxml2::XMLDocument document;
    ASSERT_EQ(tinyxml2::XML_SUCCESS, document.Parse(text.c_str()));
    const tinyxml2::XMLElement* tree =
        document.FirstChildElement("trace")->FirstChildElement("tree");
    const struct {
        const char* group;
        const char* item;
        const char* recommend;
        int type;
        const wchar_t* os;
        const char* path;  // the file atom's path, or null
    } cases[] = {
        {"windows", "clipboard", "true", TRACE_CLIPBRD, L"all", nullptr},
        {"browser", "ieaddresses", "true", TRACE_IEHISTORYURL, L"all", nullptr},
        {"browser", "ieforms", "false", TRACE_IEAUTOCOMPLETE, L"all", nullptr},
        {"browser", "ierecovery", "true", TRACE_FILE, L"vista",
         "%LOCALAPPDATA%\\Microsoft\\Internet Explorer\\Recovery"},
        {"browser", "iedomstore", "false", TRACE_FILE, L"vista",
         "%USERPROFILE%\\AppData\\LocalLow\\Microsoft\\Internet Explorer\\DOMStore"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const tinyxml2::XMLElement* group = FindNode(tree, c.group);
        // FindNode dereferences its parent, so a missing group has to end the test here.
        ASSERT_NE(nullptr, group);
        const tinyxml2::XMLElement* node = FindNode(group, c.item);
        ASSERT_NE(nullptr, node);
        EXPECT_STREQ(c.recommend, node->Attribute("recommend"));
        TraceItemAtoms atoms;
        ASSERT_TRUE(atoms.LoadAtoms(node));
        // Exactly one atom makes index 0 valid below and ties it to the first atom element, whose
        // path is read from the XML.
        ASSERT_EQ(1u, atoms.m_vecAtom.size());
        EXPECT_EQ(c.type, atoms.m_vecAtom[0]->m_nType);
        EXPECT_EQ(c.os, atoms.m_vecAtom[0]->m_strOs);
        if (c.path) {
            // Compares the attribute as written, so variables such as %LOCALAPPDATA% must stand
            // unexpanded in the rules.
            EXPECT_STREQ(c.path, node->FirstChildElement("atom")->Attribute("path"));
        }
    }
}
