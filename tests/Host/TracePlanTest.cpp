// TracePlanTest.cpp: "scan --save PLAN" writes the plan beside its name and moves it over, so
// that a link at PLAN is replaced by the plan: the file it leads to keeps its text, and a
// dangling one makes no file where it points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "TracePlan.h"
#include "support/ScopedUnixLink.h"
#include "support/TestSupport.h"

namespace {

TEST(TracePlan, SaveReplacesALinkAtItsNameAndLeavesWhatItLeadsTo) {
    WyTest::TempDir dir(L"plan");
    WyHostTest::LinkTargets targets;
    ASSERT_TRUE(targets.made);
    const std::wstring plan = dir / L"plan.json";
    for (const std::wstring& target : targets.Both()) {
        SCOPED_TRACE(WyTest::ToUtf8(target));
        WyTest::ScopedUnixLink link(plan, target);
        ASSERT_TRUE(link.made());
        std::wstring error;
        ASSERT_TRUE(WyTracePlan::Save(plan, L"rules.xml", L"", {}, &error)) << WyTest::ToUtf8(error);
        EXPECT_FALSE(link.IsIntact());
        EXPECT_TRUE(targets.Untouched());
        EXPECT_FALSE(WyTest::FileExists(plan + L".new"));
        WyTracePlan::Plan read;
        EXPECT_TRUE(WyTracePlan::Load(plan, &read, &error)) << WyTest::ToUtf8(error);
        EXPECT_EQ(L"rules.xml", read.rules);
    }
}

}  // namespace
