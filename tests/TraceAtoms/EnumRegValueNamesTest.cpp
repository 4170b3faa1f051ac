// EnumRegValueNamesTest.cpp: the value names of a key, a name too long for the buffer skipped
// without hiding the values after it.
#include <windows.h>

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "TraceAtoms/EnumRegValueNames.h"
#include "support/RegistryTestKit.h"
#include "support/TestSupport.h"

namespace {

TEST(EnumRegValueNamesTest, ALongNameHidesNoLaterValue) {
    WyTest::ScratchKey key(L"longname");
    const std::wstring longName(300, L'L');
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, key.subKey(), L"A", L"a"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, key.subKey(), longName.c_str(), L"l"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, key.subKey(), L"Z", L"z"));
    std::list<std::wstring> names{L"stale"};
    EXPECT_TRUE(EnumRegValueNames(key.key(), &names));
    EXPECT_EQ(names, (std::list<std::wstring>{L"A", L"Z"}));
}

}  // namespace
