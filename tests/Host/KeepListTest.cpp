// KeepListTest.cpp: the keep list is written beside itself and moved over. A link standing in
// the place of that copy is neither written through nor deleted through, and no file is made
// where a dangling one points; a plain leftover copy is replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "KeepList.h"
#include "support/ScopedUnixLink.h"
#include "support/TestSupport.h"

namespace {

// Moves the prefix's own keep list aside for the test and puts it back after.
class KeepListAside {
public:
    KeepListAside() : m_strSaved(WyKeepList::Path() + L".aside") {
        m_bMoved = MoveFileExW(WyKeepList::Path().c_str(), m_strSaved.c_str(),
                               MOVEFILE_REPLACE_EXISTING);
    }
    ~KeepListAside() {
        DeleteFileW(WyKeepList::Path().c_str());
        if (m_bMoved)
            MoveFileExW(m_strSaved.c_str(), WyKeepList::Path().c_str(), MOVEFILE_REPLACE_EXISTING);
    }

private:
    std::wstring m_strSaved;
    BOOL m_bMoved = FALSE;
};

std::vector<CKeepPattern> OneRule() {
    CKeepPattern rule;
    std::wstring error;
    EXPECT_TRUE(CKeepPattern::Parse(L"files:*keep*", false, &rule, &error)) << WyTest::ToUtf8(error);
    return {rule};
}

TEST(KeepList, ACopyInTheWayThatIsALinkLeavesItsTargetAlone) {
    std::wstring error;
    ASSERT_TRUE(WyKeepList::Save({}, &error)) << WyTest::ToUtf8(error);  // the folder exists
    KeepListAside aside;
    WyHostTest::LinkTargets targets;
    ASSERT_TRUE(targets.made);
    const std::wstring copy = WyKeepList::Path() + L".new";
    for (const std::wstring& target : targets.Both()) {
        SCOPED_TRACE(WyTest::ToUtf8(target));
        WyTest::ScopedUnixLink link(copy, target);
        ASSERT_TRUE(link.made());
        EXPECT_FALSE(WyKeepList::Save(OneRule(), &error));
        EXPECT_TRUE(link.IsIntact());
        EXPECT_TRUE(targets.Untouched());
        EXPECT_TRUE(WyKeepList::Load().empty());
    }
    ASSERT_TRUE(WyTest::WriteFileBytes(copy, "left by a crash"));
    EXPECT_TRUE(WyKeepList::Save(OneRule(), &error)) << WyTest::ToUtf8(error);
    ASSERT_EQ(1u, WyKeepList::Load().size());
    EXPECT_FALSE(WyTest::FileExists(copy));
}

}  // namespace
