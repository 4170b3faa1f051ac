// SecurityUtilsTest.cpp: the process user's SID (the text behind "(sid)" and the heap copy), the
// descriptor that gives the user and then the system full access to keys, and the system checks.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Common/SecurityUtils.h"
#include "UniqueHandle.h"
#include "support/TestSupport.h"

namespace {

TEST(SecurityUtilsTest, SidStringMatchesSystemTextAndHeapCopy) {
    wchar_t text[261];
    ASSERT_TRUE(GetCurrentUserSidString(text));
    EXPECT_EQ(std::wstring(text), WyTest::CurrentUserSidText());
    EXPECT_EQ(std::wstring(text).compare(0, 4, L"S-1-"), 0);

    // The starting value 1 is not a usable SID, so the checks below can pass only if the call
    // stores a pointer of its own.
    PSID sid = reinterpret_cast<PSID>(1);
    ASSERT_TRUE(GetCurrentUserSid(&sid));
    ASSERT_NE(sid, nullptr);
    EXPECT_TRUE(IsValidSid(sid));
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, sid));  // a block of the process heap
}

TEST(KeySecurityTest, AllAccessDescriptorGivesTheUserThenTheSystemFullAccessToKeys) {
    PSID user = nullptr;
    ASSERT_TRUE(GetCurrentUserSid(&user));
    UniqueHeapBlock userBlock(user);
    SECURITY_DESCRIPTOR descriptor;
    PACL acl = nullptr;
    ASSERT_TRUE(BuildAllAccessDescriptor(user, &descriptor, &acl));
    UniqueHeapBlock aclBlock(acl);

    // Both flags start at the opposite of what is expected, so a call that left them alone would
    // fail the checks.
    BOOL present = FALSE, defaulted = TRUE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(&descriptor, &present, &dacl, &defaulted));
    EXPECT_TRUE(present);
    EXPECT_FALSE(defaulted);
    EXPECT_EQ(acl, dacl);
    // This has to stop the test on a mismatch, because the loop below reads exactly entries 0 and
    // 1.
    ASSERT_EQ(2, acl->AceCount);
    BYTE systemBytes[SECURITY_MAX_SID_SIZE];
    DWORD systemSize = sizeof(systemBytes);
    ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, systemBytes, &systemSize));
    // The order matters: entry 0 must be the user and entry 1 the system account.
    const PSID expected[] = {user, systemBytes};
    for (DWORD i = 0; i < 2; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(acl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->Header.AceType);
        EXPECT_EQ(3, ace->Header.AceFlags);
        EXPECT_EQ(0xF003Fu, ace->Mask);
        EXPECT_TRUE(EqualSid(expected[i], &ace->SidStart)) << i;
        // The SID starts in place of SidStart, after a 4-byte header and a 4-byte mask. The system
        // SID has one sub-authority and takes 12 bytes, so its entry is 20 bytes long.
        EXPECT_EQ(GetLengthSid(expected[i]) + 8, ace->Header.AceSize);
    }
}

TEST(KeySecurityTest, WineCountsAsAnNtSystemOfWindows2000OrLater) {
    EXPECT_TRUE(IsWin2000OrLater());
    EXPECT_FALSE(IsWinNT4OrEarlier());
    OSVERSIONINFOEXW info;
    ASSERT_TRUE(GetSystemVersion(&info));
    EXPECT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), info.dwPlatformId);
    EXPECT_GE(info.dwMajorVersion, 5u);
    // A null output pointer is reported as failure instead of being written through.
    EXPECT_FALSE(GetSystemVersion(nullptr));
}

}  // namespace
