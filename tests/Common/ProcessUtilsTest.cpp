// ProcessUtilsTest.cpp: the last error as an HRESULT, the host folder and the sibling-program
// search.
#include <gtest/gtest.h>

#include <cstring>

#include "Common/ProcessUtils.h"
#include "CommonTestKit.h"

namespace {

// An ordinary code keeps its low 16 bits under 0x80070000: 5 becomes 0x80070005, and 0x12345 loses
// its top digit to give 0x80072345. Zero stays S_OK, and a value with the top bit set is already
// negative as an HRESULT and passes through unchanged.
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
        // Set directly before the call, since other calls in between could change the thread's
        // last error.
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
    // Needs a machine on which no sibling program is running. A failed search must also leave the
    // folder empty.
    ASSERT_FALSE(FindSiblingProcessFolder(folder));
    EXPECT_TRUE(folder.empty());

    WyTest::TempDir dir(L"sibling");
    std::wstring exe = dir / L"swktray.EXE";
    ASSERT_TRUE(CommonTest::CopyTo(CommonTest::ChildHost(), exe));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write to its command line, so it gets a modifiable buffer. The quotes
    // keep a temporary path with spaces in one piece.
    std::wstring line = L"\"" + exe + L"\" wait";
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               dir.path().c_str(), &startup, &info));
    UniqueHandle process(info.hProcess), thread(info.hThread);

    bool found = false;  // the new process lists its modules once it has started
    // Tries for up to 200 times 50 ms, about ten seconds.
    for (int i = 0; i < 200 && !found; ++i) {
        found = FindSiblingProcessFolder(folder);
        if (!found) Sleep(50);
    }
    // The child is ended before the result is asserted. A failed search then leaves no process
    // behind, and the program file is free when the temporary folder goes.
    TerminateProcess(process.get(), 0);
    WaitForSingleObject(process.get(), 10000);
    ASSERT_TRUE(found);
    EXPECT_TRUE(CommonTest::SamePath(folder, dir.path() + L"\\")) << WyTest::ToUtf8(folder);
}

}  // namespace
