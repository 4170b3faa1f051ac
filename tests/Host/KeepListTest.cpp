// KeepListTest.cpp: the keep list is written beside itself and moved over. A link standing in
// the place of that copy is neither written through nor deleted through, and no file is made
// where a dangling one points; a plain leftover copy is replaced. A keep list that is there
// but cannot be read stops a clean before anything goes, and is not rewritten.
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

std::vector<CKeepPattern> Loaded() {
    std::vector<CKeepPattern> rules;
    std::wstring error;
    EXPECT_TRUE(WyKeepList::Load(&rules, &error)) << WyTest::ToUtf8(error);
    return rules;
}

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
        EXPECT_TRUE(Loaded().empty());
    }
    ASSERT_TRUE(WyTest::WriteFileBytes(copy, "left by a crash"));
    EXPECT_TRUE(WyKeepList::Save(OneRule(), &error)) << WyTest::ToUtf8(error);
    ASSERT_EQ(1u, Loaded().size());
    EXPECT_FALSE(WyTest::FileExists(copy));
}

// Held open by another program without sharing: the list cannot be read, so "keep add" leaves
// it as it is (rewriting it would lose its rules) and a clean removes nothing: not the file the
// list keeps, nor the others.
TEST(KeepList, AListThatCannotBeReadStopsTheCleanAndIsNotRewritten) {
    KeepListAside aside;
    std::wstring error;
    CKeepPattern plain;
    ASSERT_TRUE(CKeepPattern::Parse(L"files:*plain*", false, &plain, &error));
    ASSERT_TRUE(WyKeepList::Save({plain}, &error)) << WyTest::ToUtf8(error);
    WyHostTest::ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    {
        HANDLE held = CreateFileW(WyKeepList::Path().c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const WyTest::ProcessResult add =
            WyTest::RunProcess(L"\"" + WyHostTest::HostExe() + L"\" keep add files:*other*");
        const WyTest::ProcessResult clean = fixture.Run(L"clean --yes");
        CloseHandle(held);
        EXPECT_EQ(add.exitCode, 1u) << add.output;
        EXPECT_TRUE(WyHostTest::Contains(add.output, "cannot read the keep list")) << add.output;
        EXPECT_EQ(clean.exitCode, 1u) << clean.output;
        EXPECT_TRUE(WyHostTest::Contains(clean.output, "nothing was scanned or removed"))
            << clean.output;
    }
    for (size_t i = 0; i < fixture.names.size(); ++i)
        EXPECT_TRUE(WyTest::FileExists(fixture.Path(i))) << i;
    const std::vector<CKeepPattern> rules = Loaded();
    ASSERT_EQ(1u, rules.size());
    EXPECT_TRUE(rules[0].Text() == L"files:*plain*");
}

}  // namespace
