// WyRegistryHandleTest.cpp: CWyRegistryHandle's edge cases as one table over a scratch key.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Common/WyRegistryHandle.h"
#include "RegistryValue.h"
#include "support/RegistryTestKit.h"

namespace {

using WyRegisterUtils::CWyRegistryHandle;

// Runs a registry key wrapper against real scratch keys and checks both the code each call returns
// and what is left in the registry. The fixture's scratch key has a handle of its own, so a test
// can store or inspect data without going through the wrapper under test. Each test has m_handle
// open or create a key before relying on it, and most then look at the outcome through helpers
// that take a root and a full path. The table test shares its buffers and stored values between
// rows, so its rows depend on their order.
class RegistryHandleTest : public ::testing::Test {
protected:
    // Writes raw bytes as the given type (for values stored without their terminators).
    void Raw(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
        // A fatal assertion returns from Raw alone, so the caller carries on after a failed write
        // and its own checks then fail as well.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(m_key.key(), name, 0, type,
                                                static_cast<const BYTE*>(data), bytes));
    }
    // Passing no data buffer asks for type and size alone. A missing value comes back as REG_NONE
    // with *bytes left untouched, so a row can test for absence and for the type in the same way.
    DWORD TypeOf(const wchar_t* name, DWORD* bytes = nullptr) {
        DWORD type = REG_NONE, size = 0;
        if (RegQueryValueExW(m_key.key(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return REG_NONE;
        if (bytes) *bytes = size;
        return type;
    }
    // Gives the path from HKEY_CURRENT_USER, which the RegTest helpers need. The wrapper's own
    // methods take names relative to the key it holds, such as L"Tree".
    std::wstring Sub(const wchar_t* name) { return m_key.subKey() + L"\\" + name; }

    // Declared before m_handle, so it is destroyed after it: members go in reverse order.
    WyTest::ScratchKey m_key{L"handle"};
    CWyRegistryHandle m_handle;
};

TEST_F(RegistryHandleTest, EdgeCases) {
    ASSERT_EQ(ERROR_SUCCESS, m_handle.Open(HKEY_CURRENT_USER, m_key.subKey().c_str(),
                                           KEY_ALL_ACCESS));
    // run makes the call and after inspects what it left behind. Both capture the test's locals by
    // reference, so a row is valid only while the test function is running.
    struct Case {
        const char* what;
        std::function<LONG()> run;
        LONG expected;
        std::function<bool()> after;
    };
    // Neither array has its closing zeros: both are 3 characters, 6 bytes. Read back, abc needs 4
    // characters with its terminator, and list needs 5: a, 0, b, 0, 0.
    const wchar_t abc[] = {L'a', L'b', L'c'};
    const wchar_t list[] = {L'a', 0, L'b'};
    wchar_t text[8] = {};
    // Goes in as the buffer's capacity in characters and comes back as the length. With 2 passed
    // in for the stored "abc" it returns 4, terminator included.
    ULONG chars = 0;
    DWORD number = 0;
    ULONGLONG wide = 0;
    // Stores data without its terminators, then reads it back into a buffer of capacity.
    auto ReadBare = [&](const wchar_t* name, DWORD type, const void* data, DWORD bytes,
                        ULONG capacity) {
        Raw(name, type, data, bytes);
        // The filler makes sure that any zero found after the query was written by the query and
        // is not left from the buffer's initialisation.
        wmemset(text, L'#', 8);
        chars = capacity;
        return type == REG_SZ ? m_handle.QueryStringValue(name, text, &chars)
                              : m_handle.QueryMultiStringValue(name, text, &chars);
    };
    // Rows run from top to bottom and reuse earlier values: Str, Num, Bare and BareList are each
    // written by one row and read by a later one, so moving or removing a row can break others.
    // Sizes are in bytes at 2 per character: "abc" with its terminator is 8, and the list a, 0, b,
    // c, 0, 0 is 12, its last zero being the one the literal adds by itself.
    const Case cases[] = {
        {"Close without a key", [] { CWyRegistryHandle empty; return empty.Close(); }, 0,
         [] { return true; }},
        {"multi string without a length",
         [&] { return m_handle.SetValue(L"x\0", L"Multi", true); }, ERROR_INVALID_PARAMETER,
         [&] { return TypeOf(L"Multi") == REG_NONE; }},
        {"string with its terminator", [&] { return m_handle.SetValue(L"abc", L"Str", false); },
         0, [&] { DWORD b = 0; return TypeOf(L"Str", &b) == REG_SZ && b == 8; }},
        {"number through the swapped overload", [&] { return m_handle.SetValue(7u, L"Num"); }, 0,
         [&] { return TypeOf(L"Num") == REG_DWORD; }},
        {"list byte count holds the closing empty string",
         [&] { return m_handle.SetMultiStringValue(L"List", L"a\0bc\0"); }, 0,
         [&] { DWORD b = 0; return TypeOf(L"List", &b) == REG_MULTI_SZ && b == 12; }},
        {"DWORD query of a string keeps what the system wrote",
         [&] {
             m_handle.SetValue(L"a", L"Short", false);  // 4 bytes with its terminator
             // Cleared so that the value seen afterwards must come from this query. The stored
             // string is 4 bytes, the size of a DWORD, so it fits: 0x0061 followed by 0x0000 reads
             // as 0x00000061, which is L'a', although the type is refused.
             number = 0;
             return m_handle.QueryDWORDValue(L"Short", number);
         },
         ERROR_INVALID_DATA, [&] { return number == L'a'; }},
        {"QWORD round trip",
         [&] { m_handle.SetQWORDValue(L"Q", 1ull << 40); return m_handle.QueryQWORDValue(L"Q", wide); },
         0, [&] { return wide == (1ull << 40); }},
        {"QWORD query of a number", [&] { return m_handle.QueryQWORDValue(L"Num", wide); },
         ERROR_INVALID_DATA, [] { return true; }},
        {"string too long still reports its length",
         [&] { chars = 2; return m_handle.QueryStringValue(L"Str", text, &chars); },
         ERROR_MORE_DATA, [&] { return chars == 4; }},
        {"unterminated string is ended in the buffer",
         [&] { return ReadBare(L"Bare", REG_SZ, abc, sizeof(abc), 4); }, 0, [&] { return chars == 4 && std::wstring(text) == L"abc"; }},
        {"unterminated string without room for its end",
         [&] { chars = 3; return m_handle.QueryStringValue(L"Bare", text, &chars); },
         ERROR_MORE_DATA, [] { return true; }},
        {"unterminated list is ended in the buffer",
         [&] { return ReadBare(L"BareList", REG_MULTI_SZ, list, sizeof(list), 5); }, 0, [&] { return chars == 5 && text[3] == 0 && text[4] == 0; }},
        {"unterminated list without room for its end",
         [&] { chars = 4; return m_handle.QueryMultiStringValue(L"BareList", text, &chars); },
         ERROR_MORE_DATA, [] { return true; }},
        {"list query of a string", [&] { chars = 8; return m_handle.QueryMultiStringValue(L"Str", text, &chars); },
         ERROR_INVALID_DATA, [] { return true; }},
        {"empty sub-key name is not the held key",
         [&] { return m_handle.DeleteSubKey(L""); }, ERROR_INVALID_PARAMETER,
         [&] { return RegTest::KeyExists(HKEY_CURRENT_USER, m_key.subKey()); }},
        {"null sub-key name", [&] { return m_handle.DeleteSubKey(nullptr); },
         ERROR_INVALID_PARAMETER, [] { return true; }},
        {"empty sub-key tree", [&] { return m_handle.RecurseDeleteKey(L""); },
         ERROR_INVALID_PARAMETER,
         [&] { return RegTest::KeyExists(HKEY_CURRENT_USER, m_key.subKey()); }},
        {"sub-key value written through a second handle",
         [&] { return m_handle.SetKeyValue(L"Made\\Deeper", L"v", L"Val"); }, 0,
         [&] { return RegTest::ValueExists(HKEY_CURRENT_USER, Sub(L"Made\\Deeper"), L"Val"); }},
        {"nested tree deleted",
         [&] {
             // One branch two levels deep and a sibling beside it, so the deletion has to go down
             // as well as across.
             RegTest::CreateKey(HKEY_CURRENT_USER, Sub(L"Tree\\A\\B"));
             RegTest::CreateKey(HKEY_CURRENT_USER, Sub(L"Tree\\C"));
             return m_handle.RecurseDeleteKey(L"Tree");
         },
         0, [&] { return !RegTest::KeyExists(HKEY_CURRENT_USER, Sub(L"Tree")); }},
        {"missing tree", [&] { return m_handle.RecurseDeleteKey(L"NoSuchTree"); },
         ERROR_FILE_NOT_FOUND, [] { return true; }},
    };
    for (const Case& c : cases) {
        // Run first, because after checks the state it leaves. These are non-fatal checks, so one
        // failing row does not hide the results of the rest.
        EXPECT_EQ(c.expected, c.run()) << c.what;
        EXPECT_TRUE(c.after()) << c.what;
    }
}

TEST_F(RegistryHandleTest, OpenCreateAttachAndDetachKeepOwnershipStraight) {
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, m_handle.Create(HKEY_CURRENT_USER, Sub(L"New").c_str(), nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &disposition));
    EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), disposition);
    const HKEY held = m_handle.GetHandle();
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, m_handle.Open(HKEY_CURRENT_USER, Sub(L"Missing").c_str()));
    EXPECT_EQ(held, m_handle.GetHandle());  // a failed open keeps the key held
    // Creating while a key is still held is allowed. The path now exists, so the disposition
    // changes from created to opened.
    EXPECT_EQ(ERROR_SUCCESS, m_handle.Create(HKEY_CURRENT_USER, Sub(L"New").c_str(), nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &disposition));
    EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), disposition);
    // Ownership leaves with the returned key: m_handle is null from here on, and it is up to other
    // to close it. The write through other shows that detaching did not close the key.
    const HKEY detached = m_handle.Detach();
    EXPECT_EQ(nullptr, m_handle.GetHandle());
    CWyRegistryHandle other;
    other.Attach(detached);
    EXPECT_EQ(ERROR_SUCCESS, other.SetDWORDValue(L"D", 1));
    EXPECT_EQ(ERROR_SUCCESS, other.Close());
}

TEST_F(RegistryHandleTest, TreeDeletionRemovesALinkButNotItsTargetAndStopsAtALockedKey) {
    WyTest::ScratchKey target(L"handletarget");
    // The value sits one level below the target, so a deletion that walked through the link would
    // take Inner and be noticed.
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, target.subKey() + L"\\Inner", L"V", L"v"));
    ASSERT_TRUE(RegTest::CreateKey(HKEY_CURRENT_USER, Sub(L"Tree\\Plain")));
    // A registry link stores its target as a kernel path, not as a root handle with a sub-key,
    // hence the conversion.
    ASSERT_TRUE(RegTest::CreateLinkKey(HKEY_CURRENT_USER, Sub(L"Tree\\Link"),
                                       RegTest::KernelPathOfUserKey(target.subKey())));
    ASSERT_EQ(ERROR_SUCCESS, m_handle.Open(HKEY_CURRENT_USER, m_key.subKey().c_str()));
    EXPECT_EQ(ERROR_SUCCESS, m_handle.RecurseDeleteKey(L"Tree"));
    EXPECT_FALSE(RegTest::KeyExists(HKEY_CURRENT_USER, Sub(L"Tree")));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, target.subKey() + L"\\Inner", L"V"));

    ASSERT_TRUE(RegTest::CreateKey(HKEY_CURRENT_USER, Sub(L"Held\\A\\Locked\\Below")));
    ASSERT_TRUE(RegTest::DenyAll(HKEY_CURRENT_USER, Sub(L"Held\\A\\Locked")));
    // The error from the denied key, two levels down, has to reach the caller. Its parent A must
    // survive too, as a key that still has a sub-key cannot be deleted.
    EXPECT_EQ(ERROR_ACCESS_DENIED, m_handle.RecurseDeleteKey(L"Held"));
    EXPECT_TRUE(RegTest::KeyExists(HKEY_CURRENT_USER, Sub(L"Held\\A")));
    // Lifts the denial again so that the branch can be deleted afterwards.
    EXPECT_TRUE(RegTest::AllowAll(HKEY_CURRENT_USER, Sub(L"Held\\A\\Locked")));
}

}  // namespace

// Each deletion takes only what it names: a sub-key that is a link goes itself, with its target
// left; a value goes from the key and view the handle has open, and a value of the same name in
// the other view, in a sub-key, or a name that merely begins the same, stays.
TEST_F(RegistryHandleTest, DeletionsTakeOnlyWhatTheyName) {
    WyTest::ScratchKey target(L"handletarget");
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, target.subKey(), L"V", L"victim"));
    ASSERT_TRUE(RegTest::CreateLinkKey(HKEY_CURRENT_USER, Sub(L"Link"),
                                       RegTest::KernelPathOfUserKey(target.subKey())));
    ASSERT_EQ(ERROR_SUCCESS, m_handle.Open(HKEY_CURRENT_USER, m_key.subKey().c_str()));
    EXPECT_EQ(ERROR_SUCCESS, m_handle.DeleteSubKey(L"Link"));
    EXPECT_FALSE(RegTest::KeyExists(HKEY_CURRENT_USER, Sub(L"Link")));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, target.subKey(), L"V"));
    ASSERT_TRUE(RegTest::CreateKey(HKEY_CURRENT_USER, Sub(L"Full\\Inner")));
    EXPECT_EQ(ERROR_ACCESS_DENIED, m_handle.DeleteSubKey(L"Full"));  // not a tree deletion
    EXPECT_TRUE(RegTest::KeyExists(HKEY_CURRENT_USER, Sub(L"Full\\Inner")));
    EXPECT_EQ(ERROR_SUCCESS, m_handle.Close());

    // The second scratch key is built from the first, so one path string reaches two separate
    // keys, and the view flag alone tells them apart.
    RegTest::ViewScratchKey native(L"handle64", KEY_WOW64_64KEY);
    RegTest::ViewScratchKey redirected(native, KEY_WOW64_32KEY);
    const std::wstring sub = native.subKey();  // the same path names both
    for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        ASSERT_TRUE(RegTest::SetString(HKEY_LOCAL_MACHINE, sub, L"V", L"v", view));
    // V2 and the V inside Sub are the near misses: a deletion matching by prefix or descending
    // into sub-keys would take one of them.
    ASSERT_TRUE(RegTest::SetString(HKEY_LOCAL_MACHINE, sub, L"V2", L"v", KEY_WOW64_32KEY));
    ASSERT_TRUE(RegTest::SetString(HKEY_LOCAL_MACHINE, sub + L"\\Sub", L"V", L"v", KEY_WOW64_32KEY));
    // The view is settled here, at the open. DeleteValue below gets just a name and has to act in
    // the 32-bit view.
    ASSERT_EQ(ERROR_SUCCESS,
              m_handle.Open(HKEY_LOCAL_MACHINE, sub.c_str(), KEY_ALL_ACCESS | KEY_WOW64_32KEY));
    EXPECT_EQ(ERROR_SUCCESS, m_handle.DeleteValue(L"V"));
    EXPECT_FALSE(RegTest::ValueExists(HKEY_LOCAL_MACHINE, sub, L"V", KEY_WOW64_32KEY));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_LOCAL_MACHINE, sub, L"V", KEY_WOW64_64KEY));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_LOCAL_MACHINE, sub, L"V2", KEY_WOW64_32KEY));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_LOCAL_MACHINE, sub + L"\\Sub", L"V", KEY_WOW64_32KEY));
    // m_handle belongs to the fixture and outlives the local scratch keys, so it lets go of the
    // key before their destructors run.
    EXPECT_EQ(ERROR_SUCCESS, m_handle.Close());
}

// A name as EnumValue lists it, with its length, is deleted as itself: "Plain\0Hidden" goes and
// "Plain" stays.
TEST_F(RegistryHandleTest, AListedNameHoldingANulIsDeletedAsItself) {
    const std::wstring hidden(L"Plain\0Hidden", 12);
    const BYTE data[] = {1, 0, 0, 0};
    ASSERT_EQ(ERROR_SUCCESS, WyRegistryValue::Set(m_key.key(), hidden, REG_DWORD, data, 4));
    Raw(L"Plain", REG_DWORD, data, 4);
    ASSERT_EQ(ERROR_SUCCESS, m_handle.Open(HKEY_CURRENT_USER, m_key.subKey().c_str()));
    wchar_t name[64];
    for (DWORD index = 0;; ++index) {
        DWORD chars = 64;
        ASSERT_EQ(ERROR_SUCCESS,
                  m_handle.EnumValue(index, name, &chars, nullptr, nullptr, nullptr));
        if (chars != hidden.size()) continue;
        EXPECT_EQ(ERROR_SUCCESS, m_handle.DeleteValue(name, chars));
        break;
    }
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, WyRegistryValue::Exists(m_key.key(), hidden));
    EXPECT_EQ(REG_DWORD, TypeOf(L"Plain"));
}
