// RulesTestKit.h: a manager of its own per test and small builders of rules documents.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TraceMgr/TraceItemMgr.h"

namespace RulesTest {

// A manager made directly, held by one reference for the test's duration.
class RulesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_mgr = new CTraceItemMgr;
        m_mgr->AddRef();
    }
    void TearDown() override { m_mgr->Release(); }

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

    CTraceItemMgr* m_mgr = nullptr;
};

inline std::string Document(const std::string& nodes) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><trace><filters>"
           "<filter name=\"rt_nodesktopini\" column=\"filename\" relation=\"is\" "
           "value=\"desktop.ini\" action=\"exclude\"/></filters><tree>" +
           nodes + "</tree></trace>";
}

// An item node with a clipboard atom; attrs and body replace the usual parts when given.
inline std::string Item(const std::string& name, const std::string& title = "Title",
                        const std::string& extra = "<tips>Tips</tips>") {
    return "<node name=\"" + name + "\" type=\"item\" recommend=\"true\"><title>" + title +
           "</title>" + extra + "<iconurl>icon.png</iconurl><atom type=\"clipbrd\"/></node>";
}

inline std::string Group(const std::string& name, const std::string& title,
                         const std::string& children) {
    return "<node name=\"" + name + "\" type=\"group\"><title>" + title +
           "</title><iconurl>group.png</iconurl>" + children + "</node>";
}

}  // namespace RulesTest
