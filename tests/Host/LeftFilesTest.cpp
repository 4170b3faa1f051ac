// LeftFilesTest.cpp: what is left of the files a clean handled, told from one listing of each
// folder: gone, still there and why (in use, read-only), names in another case, a folder that is
// gone, and a folder listed once for all its files.
#include <gtest/gtest.h>

#include <string>

#include "LeftFiles.h"
#include "support/TestSupport.h"

namespace {

using WyTraceKinds::Presence;

TEST(LeftFiles, EachFileIsToldFromItsFoldersListing) {
    WyTest::TempDir dir(L"left");
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"stays.txt", "x"));
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"Held.txt", "x"));
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"locked.txt", "x"));
    ASSERT_TRUE(SetFileAttributesW((dir / L"locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CreateDirectoryW((dir / L"sub").c_str(), nullptr));
    UniqueFile held(CreateFileW((dir / L"Held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);

    CLeftFiles left;
    const struct {
        std::wstring path;
        Presence presence;
        const wchar_t* reason;
    } cases[] = {
        {dir / L"stays.txt", Presence::kStillThere, L"not removed"},
        {dir / L"STAYS.TXT", Presence::kStillThere, L"not removed"},
        {dir / L"held.txt", Presence::kStillThere, L"in use"},
        {dir / L"locked.txt", Presence::kStillThere, L"read-only"},
        {dir / L"gone.txt", Presence::kGone, L""},
        {dir / L"sub", Presence::kGone, L""},  // a folder is no file that is left
        {dir / L"no-folder\\gone.txt", Presence::kGone, L""},
        {L"", Presence::kUnknown, L""},
    };
    for (const auto& c : cases) {
        const WyTraceKinds::DiskCheck check = left.Check(c.path);
        EXPECT_EQ(c.presence, check.presence) << WyTest::ToUtf8(c.path);
        EXPECT_EQ(c.reason, check.reason) << WyTest::ToUtf8(c.path);
    }
    held.Close();
    SetFileAttributesW((dir / L"locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);

    // The folder was listed once: a file made since is not seen by this check.
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"later.txt", "x"));
    EXPECT_EQ(Presence::kGone, left.Check(dir / L"later.txt").presence);
    EXPECT_EQ(Presence::kStillThere, CLeftFiles().Check(dir / L"later.txt").presence);
}

}  // namespace
