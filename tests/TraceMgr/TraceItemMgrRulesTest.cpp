// TraceItemMgrRulesTest.cpp: parsing a rules document into the item tree, and every way a load
// fails.
#include <gtest/gtest.h>

#include <vector>

#include "RulesTestKit.h"
#include "support/TestSupport.h"

using namespace RulesTest;

namespace {

std::vector<std::wstring> ChildNames(const TraceNode& node) {
    return std::vector<std::wstring>(node.m_lstChildName.begin(), node.m_lstChildName.end());
}

const TraceNode* Child(const TraceNode& node, const wchar_t* name) {
    auto found = node.m_mapChild.find(name);
    return found == node.m_mapChild.end() ? nullptr : found->second;
}

}  // namespace

TEST_F(RulesFixture, BuildsTheTreeOfGroupsAndItems) {
    ASSERT_TRUE(Load(Rules(
        "<node name=\"browser\" type=\"group\" recommend=\"true\"><title>Browser</title>"
        "<tips>Group tips</tips><iconurl>browser.png</iconurl>"
        "<node name=\"cache\" type=\"item\" recommend=\"true\"><title>Caf\xC3\xA9</title>"
        "<tips>Cached pages</tips><iconurl>cache.png</iconurl><atom type=\"clipbrd\"/></node>"
        "<node name=\"cookies\" type=\"item\" recommend=\"false\"><title>Cookies</title>"
        "<iconurl>cookies.png</iconurl></node>"
        "</node>" +
        ClipItem("clip"))));

    const TraceNode& root = Root();
    EXPECT_EQ(L"root", root.m_strName);
    EXPECT_TRUE(root.m_bGroup);
    EXPECT_EQ((std::vector<std::wstring>{L"browser", L"clip"}), ChildNames(root));

    const TraceNode* group = Child(root, L"browser");
    ASSERT_NE(nullptr, group);
    EXPECT_TRUE(group->m_bGroup);
    EXPECT_FALSE(group->m_bRecommend);  // groups ignore "recommend"
    EXPECT_EQ(L"Browser", group->m_strTitle);
    EXPECT_EQ(L"Group tips", group->m_strTips);
    EXPECT_EQ(L"browser.png", group->m_strIconUrl);
    EXPECT_EQ((std::vector<std::wstring>{L"cache", L"cookies"}), ChildNames(*group));

    const TraceNode* cache = Child(*group, L"cache");
    ASSERT_NE(nullptr, cache);
    EXPECT_FALSE(cache->m_bGroup);
    EXPECT_TRUE(cache->m_bRecommend);
    EXPECT_EQ(L"cache", cache->m_strName);
    EXPECT_EQ(L"Caf\u00E9", cache->m_strTitle);
    EXPECT_EQ(L"Cached pages", cache->m_strTips);
    EXPECT_EQ(L"cache.png", cache->m_strIconUrl);

    const TraceNode* cookies = Child(*group, L"cookies");
    ASSERT_NE(nullptr, cookies);
    EXPECT_FALSE(cookies->m_bRecommend);
    EXPECT_TRUE(cookies->m_strTips.empty());  // after a sibling that had tips

    EXPECT_EQ((std::set<std::wstring>{L"cache", L"clip", L"cookies"}), ItemNames());
}

TEST(RulesLoad, BrokenDocumentsFailAndPublishNoItems) {
    const std::string clip = "<atom type=\"clipbrd\"/>";
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"no filters", "<trace><tree>" + ClipItem("a") + "</tree></trace>"},
        {"filters without a filter", "<trace><filters/><tree>" + ClipItem("a") + "</tree></trace>"},
        {"no trace", "<rules><filters/><tree/></rules>"},
        {"no tree", "<trace><filters><filter name=\"f\" column=\"c\" relation=\"is\" value=\"v\" "
                    "action=\"include\"/></filters></trace>"},
        {"not XML", "<trace><filters></trace>"},
        {"recommend in capitals",
         Rules("<node name=\"a\" type=\"item\" recommend=\"TRUE\"><title>T</title>"
               "<iconurl>i</iconurl>" + clip + "</node>")},
        {"recommend missing", Rules("<node name=\"a\" type=\"item\"><title>T</title>"
                                    "<iconurl>i</iconurl>" + clip + "</node>")},
        {"recommend empty", Rules("<node name=\"a\" type=\"item\" recommend=\"\"><title>T"
                                  "</title><iconurl>i</iconurl>" + clip + "</node>")},
        {"iconurl missing", Rules("<node name=\"a\" type=\"item\" recommend=\"true\"><title>T"
                                  "</title>" + clip + "</node>")},
        {"iconurl empty", Rules("<node name=\"a\" type=\"item\" recommend=\"true\"><title>T"
                                "</title><iconurl></iconurl>" + clip + "</node>")},
        {"title missing", Rules("<node name=\"a\" type=\"item\" recommend=\"true\">"
                                "<iconurl>i</iconurl>" + clip + "</node>")},
        {"name missing", Rules("<node type=\"item\" recommend=\"true\"><title>T</title>"
                               "<iconurl>i</iconurl>" + clip + "</node>")},
        {"type missing", Rules("<node name=\"a\" recommend=\"true\"><title>T</title>"
                               "<iconurl>i</iconurl>" + clip + "</node>")},
        {"type in capitals", Rules("<node name=\"a\" type=\"Item\" recommend=\"true\"><title>T"
                                   "</title><iconurl>i</iconurl>" + clip + "</node>")},
        {"group missing its icon", Rules("<node name=\"g\" type=\"group\"><title>G</title>" +
                                         ClipItem("a") + "</node>")},
        {"atom type in capitals",
         Rules("<node name=\"a\" type=\"item\" recommend=\"true\"><title>T</title>"
               "<iconurl>i</iconurl><atom type=\"Clipbrd\"/></node>")},
    };
    for (const auto& c : cases) {
        ManagerHolder<> mgr;
        EXPECT_FALSE(mgr->LoadRules(c.text.c_str())) << c.label;
        std::set<std::wstring> names;
        mgr->GetItemNames(&names);
        EXPECT_TRUE(names.empty()) << c.label;
        mgr.Release();
    }
}

TEST_F(RulesFixture, NullOrEmptyTextFails) {
    EXPECT_FALSE(m_mgr->LoadRules(nullptr));
    EXPECT_FALSE(m_mgr->LoadRules(""));
}

TEST_F(RulesFixture, DuplicateItemFailsAndKeepsTheItemsBeforeIt) {
    EXPECT_FALSE(Load(Rules(Group("g", ClipItem("a") + ClipItem("b"), "G") +
                            Group("h", ClipItem("c") + ClipItem("a"), "H"))));
    const TraceNode& root = Root();
    // The group that held the duplicate never got linked; what came before stays.
    EXPECT_EQ((std::vector<std::wstring>{L"g"}), ChildNames(root));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), ChildNames(*Child(root, L"g")));
    EXPECT_TRUE(ItemNames().empty());  // a failed load publishes nothing
}

TEST_F(RulesFixture, SecondLoadRepeatingAnItemFailsAndKeepsTheFirstLoadsNames) {
    ASSERT_TRUE(Load(Rules(ClipItem("a"))));
    EXPECT_FALSE(Load(Rules(ClipItem("c") + ClipItem("a"))));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"c"}), ChildNames(Root()));
    EXPECT_EQ((std::set<std::wstring>{L"a"}), ItemNames());

    ASSERT_TRUE(Load(Rules(ClipItem("d"))));
    EXPECT_EQ((std::set<std::wstring>{L"a", L"c", L"d"}), ItemNames());  // names only grow
}

TEST_F(RulesFixture, GroupsOfTheSameNameMergeKeepingTheFirstTexts) {
    ASSERT_TRUE(Load(Rules(Group("g", ClipItem("a"), "First") + ClipItem("x") +
                           Group("g", ClipItem("b"), "Second"))));
    const TraceNode& root = Root();
    EXPECT_EQ((std::vector<std::wstring>{L"g", L"x"}), ChildNames(root));
    const TraceNode* group = Child(root, L"g");
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(L"First", group->m_strTitle);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), ChildNames(*group));
    EXPECT_EQ((std::set<std::wstring>{L"a", L"b", L"x"}), ItemNames());
}

TEST_F(RulesFixture, ItemWhoseAtomsCannotParseStillLoads) {
    ASSERT_TRUE(Load(Rules(
        "<node name=\"broken\" type=\"item\" recommend=\"false\"><title>T</title>"
        "<iconurl>i</iconurl><atom type=\"file\"/></node>")));
    EXPECT_EQ((std::set<std::wstring>{L"broken"}), ItemNames());
}

TEST_F(RulesFixture, EmptyTreeLoadsWithNoItems) {
    ASSERT_TRUE(Load(Rules("")));
    EXPECT_TRUE(ItemNames().empty());
    EXPECT_TRUE(Root().m_lstChildName.empty());
    ASSERT_TRUE(Load(Rules("<other/>")));
}

TEST_F(RulesFixture, TextThatIsNotUtf8FailsAtItsNode) {
    const std::string bad = "\xC3\x28";  // a lead byte followed by a non-continuation byte
    const struct {
        const char* label;
        std::string node;
        bool linked;  // an item whose atoms fail stays in the tree, as for any atom failure
    } cases[] = {
        {"title", ClipItem("z", "T" + bad), false},
        {"tips", ClipItem("z", "T", "<tips>" + bad + "</tips>"), false},
        {"name", ClipItem("z" + bad), false},
        {"iconurl", "<node name=\"z\" type=\"item\" recommend=\"true\"><title>T</title><iconurl>" +
                        bad + "</iconurl></node>", false},
        {"atom attribute", "<node name=\"z\" type=\"item\" recommend=\"true\"><title>T</title>"
                           "<iconurl>i</iconurl><atom type=\"clipbrd\" filter=\"" + bad +
                           "\"/></node>", true},
        {"inside a group", Group("g", ClipItem("z", bad), "G"), false},
    };
    int round = 0;
    for (const auto& c : cases) {
        ManagerHolder<> mgr;
        const std::string first = "first" + std::to_string(round++);
        const std::string text = Rules(ClipItem(first) + c.node);
        BOOL loaded = TRUE;
        EXPECT_NO_THROW(loaded = mgr->LoadRules(text.c_str())) << c.label;
        EXPECT_FALSE(loaded) << c.label;
        TraceNode* root = nullptr;
        mgr->GetRootNode(&root);
        // The node before the broken one stays, as for any other failure.
        EXPECT_EQ(1u, root->m_mapChild.count(std::wstring(first.begin(), first.end())))
            << c.label;
        EXPECT_EQ(c.linked ? 1u : 0u, root->m_mapChild.count(L"z")) << c.label;
        std::set<std::wstring> names;
        mgr->GetItemNames(&names);
        EXPECT_TRUE(names.empty()) << c.label;
        mgr.Release();
    }
}

TEST_F(RulesFixture, FilterThatIsNotUtf8FailsTheLoad) {
    const std::string text =
        "<trace><filters><filter name=\"rt_bad\" column=\"filename\" relation=\"is\" "
        "value=\"\xFF\xFE\" action=\"exclude\"/></filters><tree>" + ClipItem("a") + "</tree></trace>";
    EXPECT_FALSE(Load(text));
    EXPECT_TRUE(Root().m_lstChildName.empty());
}

TEST_F(RulesFixture, LoadFromFileReadsTheWholeFile) {
    WyTest::TempDir dir(L"rules");
    const std::wstring good = dir / L"good.xml";
    const std::wstring empty = dir / L"empty.xml";
    ASSERT_TRUE(WyTest::WriteFileBytes(good, Rules(ClipItem("fromfile"))));
    ASSERT_TRUE(WyTest::WriteFileBytes(empty, ""));

    EXPECT_FALSE(m_mgr->LoadRulesFromFile(empty.c_str()));
    EXPECT_FALSE(m_mgr->LoadRulesFromFile((dir / L"missing.xml").c_str()));
    EXPECT_FALSE(m_mgr->LoadRulesFromFile(nullptr));
    EXPECT_TRUE(ItemNames().empty());
    EXPECT_TRUE(m_mgr->LoadRulesFromFile(good.c_str()));
    EXPECT_EQ((std::set<std::wstring>{L"fromfile"}), ItemNames());
}

TEST_F(RulesFixture, GetItemNamesReplacesTheCallersSet) {
    ASSERT_TRUE(Load(Rules(ClipItem("only"))));
    std::set<std::wstring> names = {L"left", L"over"};
    m_mgr->GetItemNames(&names);
    EXPECT_EQ((std::set<std::wstring>{L"only"}), names);
    m_mgr->GetItemNames(nullptr);  // no crash
}
