// RegistryAccessTest.cpp: the registry exports of WyCommon.dll as the atoms call them: nothing
// creates a key, a value deletion takes exactly its value, the view flag is only read, and a
// key-tree deletion never follows a link key.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "Common/WyCommonlib/WyCommon.h"
#include "support/RegistryTestKit.h"

namespace {

TEST(RegistryExports, LookupsAndDeletionsNeverCreateAKey) {
    WyTest::ScratchKey key(L"nocreate");
    const std::wstring missing = key.subKey() + L"\\Missing";
    const std::wstring path = L"HKEY_CURRENT_USER\\" + missing;
    for (BOOL view : {FALSE, TRUE}) {
        BOOL flag = view;
        EXPECT_FALSE(WyCommonLib::WyIsKeyExistFn()(path.c_str(), &flag));
        EXPECT_FALSE(WyCommonLib::WyIsValueExistFn()(path.c_str(), L"V", &flag));
        WyCommonLib::WyRegValueDelFn()(path.c_str(), L"V", &flag);
        EXPECT_EQ(view, flag);  // read, never written
    }
    EXPECT_FALSE(RegTest::KeyExists(HKEY_CURRENT_USER, missing));
}

TEST(RegistryExports, ValueDeletionTakesExactlyTheNamedValue) {
    WyTest::ScratchKey key(L"valdel");
    const std::wstring path = key.fullPath();
    const wchar_t* names[] = {L"", L"A", L"AB", L"a b"};
    for (const wchar_t* name : names)
        ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, key.subKey(), name, L"x"));
    auto del = WyCommonLib::WyRegValueDelFn();
    BOOL flag = FALSE;
    EXPECT_TRUE(del(path.c_str(), L"A", &flag));
    EXPECT_TRUE(del(path.c_str(), L"", &flag));  // the default value
    EXPECT_TRUE(del(path.c_str(), L"A", &flag));  // gone already: success
    const struct {
        const wchar_t* name;
        bool present;
    } expected[] = {{L"", false}, {L"A", false}, {L"AB", true}, {L"a b", true}};
    for (const auto& e : expected)
        EXPECT_EQ(e.present, RegTest::ValueExists(HKEY_CURRENT_USER, key.subKey(), e.name))
            << WyTest::ToUtf8(e.name);
}

TEST(RegistryExports, TheViewFlagPicksTheNativeView) {
    RegTest::ViewScratchKey native(L"view", KEY_WOW64_64KEY);
    RegTest::ViewScratchKey twin(native, KEY_WOW64_32KEY);
    ASSERT_TRUE(RegTest::SetString(HKEY_LOCAL_MACHINE, native.subKey(), L"V", L"64", KEY_WOW64_64KEY));
    ASSERT_TRUE(RegTest::SetString(HKEY_LOCAL_MACHINE, native.subKey(), L"V", L"32", KEY_WOW64_32KEY));
    const std::wstring path = native.fullPath();
    BOOL native64 = TRUE, redirected = FALSE;
    std::wstring text;
    EXPECT_TRUE(WyCommonLib::WyRegSmartGetValueFn()(path.c_str(), L"V", &text, TRUE));
    EXPECT_EQ(L"64", text);
    EXPECT_TRUE(WyCommonLib::WyRegValueDelFn()(path.c_str(), L"V", &native64));
    EXPECT_FALSE(WyCommonLib::WyIsValueExistFn()(path.c_str(), L"V", &native64));
    EXPECT_TRUE(WyCommonLib::WyIsValueExistFn()(path.c_str(), L"V", &redirected));
}

TEST(RegistryExports, SubKeysRootsAndTreeDeletionThatStopsAtLinks) {
    WyTest::ScratchKey key(L"tree");
    WyTest::ScratchKey target(L"treetarget");
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, target.subKey() + L"\\Inner", L"V", L"v"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, key.subKey() + L"\\Doomed\\Deep", L"V", L"v"));
    ASSERT_TRUE(RegTest::CreateLinkKey(HKEY_CURRENT_USER, key.subKey() + L"\\Doomed\\Link",
                                       RegTest::KernelPathOfUserKey(target.subKey())));
    ASSERT_TRUE(RegTest::CreateLinkKey(HKEY_CURRENT_USER, key.subKey() + L"\\TopLink",
                                       RegTest::KernelPathOfUserKey(target.subKey())));

    HKEY doomed = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(key.key(), L"Doomed", 0, KEY_READ, &doomed));
    std::list<std::wstring> names{L"stale"};
    EXPECT_TRUE(WyCommonLib::WyRegEnumSubKeysFn()(doomed, &names));
    RegCloseKey(doomed);
    EXPECT_EQ(names, (std::list<std::wstring>{L"Deep", L"Link"}));

    HKEY root = nullptr;
    EXPECT_TRUE(WyCommonLib::WyRegSmartGetRootKeyFn()(L"HKCU", &root));
    EXPECT_EQ(HKEY_CURRENT_USER, root);
    EXPECT_FALSE(WyCommonLib::WyRegSmartGetRootKeyFn()(L"HKEY_CURRENT_USER\\Software", &root));

    auto delTree = WyCommonLib::WyDelSubKeyFn();
    EXPECT_FALSE(delTree(HKEY_CURRENT_USER, L""));  // would name the root
    EXPECT_TRUE(delTree(HKEY_CURRENT_USER, (key.subKey() + L"\\Doomed").c_str()));
    EXPECT_TRUE(delTree(HKEY_CURRENT_USER, (key.subKey() + L"\\TopLink").c_str()));
    EXPECT_FALSE(RegTest::KeyExists(HKEY_CURRENT_USER, key.subKey() + L"\\Doomed"));
    EXPECT_FALSE(RegTest::KeyExists(HKEY_CURRENT_USER, key.subKey() + L"\\TopLink"));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, target.subKey() + L"\\Inner", L"V"));
}

// A path given to a deletion leads through a link key, as its last name or one above it: the
// key or value the link leads to stays, and the link stays too.
TEST(RegistryExports, DeletionsByPathDoNotGoThroughALinkKey) {
    WyTest::ScratchKey key(L"pathlink");
    WyTest::ScratchKey target(L"pathtarget");
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, target.subKey(), L"V", L"victim"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, target.subKey() + L"\\Inner", L"V", L"v"));
    const std::wstring link = key.subKey() + L"\\Link";
    ASSERT_TRUE(RegTest::CreateLinkKey(HKEY_CURRENT_USER, link,
                                       RegTest::KernelPathOfUserKey(target.subKey())));
    const std::wstring full = L"HKEY_CURRENT_USER\\" + link;
    BOOL flag = FALSE;
    WyCommonLib::WyRegValueDelFn()(full.c_str(), L"V", &flag);
    WyCommonLib::WyRegValueDelFn()((full + L"\\Inner").c_str(), L"V", &flag);
    WyCommonLib::WyDelSubKeyFn()(HKEY_CURRENT_USER, (link + L"\\Inner").c_str());
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, target.subKey(), L"V"));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, target.subKey() + L"\\Inner", L"V"));
    EXPECT_TRUE(RegTest::KeyExists(HKEY_CURRENT_USER, target.subKey() + L"\\Inner"));
    RegTest::DeleteLinkKey(HKEY_CURRENT_USER, link);
}

}  // namespace
