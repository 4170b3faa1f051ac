// ProcessUtilsTest.cpp: the last error as an HRESULT, the host folder, the sibling-program
// search and the shared memory block.
#include <gtest/gtest.h>

#include <cstring>

#include "Common/ProcessUtils.h"
#include "Common/SharedMemoryBlock.h"
#include "CommonTestKit.h"

namespace {

TEST(HResultFromLastError, FollowsTheWin32Rule) {
    struct Case {
        DWORD error;
        HRESULT expected;
    } cases[] = {
        {0, S_OK},
        {ERROR_ACCESS_DENIED, static_cast<HRESULT>(0x80070005)},
        {ERROR_ALREADY_EXISTS, static_cast<HRESULT>(0x800700B7)},
        {0x12345, static_cast<HRESULT>(0x80072345)},  // only the low 16 bits are carried
        {0x80004005, static_cast<HRESULT>(0x80004005)},  // already an HRESULT
        {0xFFFFFFFF, static_cast<HRESULT>(0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        SetLastError(c.error);
        EXPECT_EQ(HResultFromLastError(), c.expected) << std::hex << c.error;
    }
}

TEST(GetHostExeFolder, IsTheExecutablesFolder) {
    wchar_t folder[MAX_PATH] = {};
    ASSERT_TRUE(GetHostExeFolder(folder));
    EXPECT_TRUE(CommonTest::SamePath(folder, WyTest::ExeFolder())) << WyTest::ToUtf8(folder);
}

TEST(FindSiblingProcessFolder, FindsARunningSiblingByNameWhateverItsCase) {
    std::wstring folder;
    ASSERT_FALSE(FindSiblingProcessFolder(folder));
    EXPECT_TRUE(folder.empty());

    WyTest::TempDir dir(L"sibling");
    std::wstring exe = dir / L"swktray.EXE";
    ASSERT_TRUE(CommonTest::CopyTo(CommonTest::ChildHost(), exe));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    std::wstring line = L"\"" + exe + L"\" wait";
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               dir.path().c_str(), &startup, &info));
    UniqueHandle process(info.hProcess), thread(info.hThread);

    bool found = false;  // the new process lists its modules once it has started
    for (int i = 0; i < 200 && !found; ++i) {
        found = FindSiblingProcessFolder(folder);
        if (!found) Sleep(50);
    }
    TerminateProcess(process.get(), 0);
    WaitForSingleObject(process.get(), 10000);
    ASSERT_TRUE(found);
    EXPECT_TRUE(CommonTest::SamePath(folder, dir.path() + L"\\")) << WyTest::ToUtf8(folder);
}

TEST(SharedMemoryBlock, SecondCreateOnTheNameMapsTheSameBytes) {
    std::wstring name = L"Local\\" + WyTest::UniqueName(L"wyshm");
    SharedMemoryBlock first;
    bool existed = true;
    ASSERT_EQ(first.Create(4096, name.c_str(), &existed), S_OK);
    EXPECT_FALSE(existed);
    ASSERT_TRUE(first.IsMapped());
    EXPECT_EQ(first.Size(), 4096u);
    strcpy(static_cast<char*>(first.View()), "switches");

    {
        SharedMemoryBlock second;
        ASSERT_EQ(second.Create(4096, name.c_str(), &existed), S_OK);
        EXPECT_TRUE(existed);
        EXPECT_STREQ(static_cast<const char*>(second.View()), "switches");
        strcpy(static_cast<char*>(second.View()) + 100, "back");
    }  // the destructor unmaps and closes; the first view stays valid
    EXPECT_STREQ(static_cast<const char*>(first.View()) + 100, "back");

    first.Close();
    EXPECT_FALSE(first.IsMapped());
    SharedMemoryBlock third;  // every holder has closed: the block is gone
    ASSERT_EQ(third.Create(4096, name.c_str(), &existed), S_OK);
    EXPECT_FALSE(existed);
    EXPECT_EQ(static_cast<const char*>(third.View())[0], '\0');
}

TEST(SharedMemoryBlock, FailureGivesTheHResultAndLeavesItClosed) {
    SharedMemoryBlock block;
    // A size of 0 needs a file behind the mapping.
    HRESULT hr = block.Create(0, (L"Local\\" + WyTest::UniqueName(L"wyshm")).c_str());
    EXPECT_EQ(hr, static_cast<HRESULT>(0x80070057));  // ERROR_INVALID_PARAMETER
    EXPECT_FALSE(block.IsMapped());

    // A name that an object of another kind holds.
    std::wstring name = L"Local\\" + WyTest::UniqueName(L"wyevent");
    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
    ASSERT_TRUE(event.valid());
    EXPECT_EQ(block.Create(4096, name.c_str()), static_cast<HRESULT>(0x80070006));  // handle
    EXPECT_FALSE(block.IsMapped());
}

}  // namespace
