// SharedMemoryBlockTest.cpp: a named block of shared memory: a second create on the name maps the
// same bytes, the block goes with its last holder, and a failed create leaves it closed.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Common/SharedMemoryBlock.h"
#include "UniqueHandle.h"
#include "support/TestSupport.h"

namespace {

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
