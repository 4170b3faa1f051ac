// RulesTestKit.h: a manager of its own per test, and the rules tests' usual item: recommended,
// with a title, tips and a clipboard atom.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TraceMgr/TraceItemMgr.h"
#include "support/ManagerHolder.h"
#include "support/RulesText.h"

namespace RulesTest {

using WyTest::Group;
using WyTest::Rules;

// A manager held by one reference for the test's duration.
class RulesFixture : public ::testing::Test {
protected:
    TraceNode& Root() {
        TraceNode* root = nullptr;
        EXPECT_TRUE(m_mgr->GetRootNode(&root));
        return *root;
    }
    std::set<std::wstring> ItemNames() {
        std::set<std::wstring> names = {L"stale"};
        m_mgr->GetItemNames(&names);
        return names;
    }
    BOOL Load(const std::string& text) { return m_mgr->LoadRules(text.c_str()); }

    ManagerHolder<> m_mgr;
};

inline std::string ClipItem(const std::string& name, const std::string& title = "Title",
                            const std::string& extra = "<tips>Tips</tips>") {
    return WyTest::Item(name, "<atom type=\"clipbrd\"/>", true, title, extra);
}

}  // namespace RulesTest
