// LibraryLoaderTest.cpp: the shared load state of a run-time library: one search for many
// callers, a failed search not repeated within the retry window (on a clock of the test's own,
// wrapping included), and threads racing a failing search.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "Common/WyCommonlib/LibraryLoader.h"

namespace {

// The test's clock and the load it stands in for; one loader test runs at a time.
volatile LONG g_ticks = 0;
volatile LONG g_loads = 0;
HMODULE g_loadResult = nullptr;
DWORD g_loadDelayMs = 0;

DWORD WINAPI TestTicks() { return static_cast<DWORD>(g_ticks); }

HMODULE CountingLoad() {
    InterlockedIncrement(&g_loads);
    if (g_loadDelayMs) Sleep(g_loadDelayMs);
    return g_loadResult;
}

class LibraryLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ticks = 0;
        g_loads = 0;
        g_loadResult = nullptr;
        g_loadDelayMs = 0;
    }
    void AdvanceTo(DWORD ticks) { g_ticks = static_cast<LONG>(ticks); }

    CLibraryLoader m_loader{&CountingLoad, &TestTicks};
};

TEST_F(LibraryLoaderTest, FailedSearchWaitsOutTheWindowThenRunsAgain) {
    const DWORD window = CLibraryLoader::kRetryAfterMs;
    for (DWORD start : {1000u, 0xFFFFFFFFu - 3000u}) {  // the second window wraps the clock
        SCOPED_TRACE(start);
        g_loads = 0;
        CLibraryLoader loader(&CountingLoad, &TestTicks);
        AdvanceTo(start);
        EXPECT_EQ(loader.Get(), nullptr);
        EXPECT_EQ(loader.Get(), nullptr);
        EXPECT_EQ(g_loads, 1);
        AdvanceTo(start + window - 1);
        EXPECT_EQ(loader.Get(), nullptr);
        EXPECT_EQ(g_loads, 1);
        AdvanceTo(start + window);
        EXPECT_EQ(loader.Get(), nullptr);
        EXPECT_EQ(g_loads, 2);
        EXPECT_EQ(loader.Get(), nullptr);  // a new window from the second failure
        EXPECT_EQ(g_loads, 2);
    }
}

TEST_F(LibraryLoaderTest, LoadAfterTheWindowIsKeptForGood) {
    EXPECT_EQ(m_loader.Get(), nullptr);
    g_loadResult = GetModuleHandleW(nullptr);
    EXPECT_EQ(m_loader.Get(), nullptr);  // still within the window
    EXPECT_EQ(m_loader.Loaded(), nullptr);
    AdvanceTo(CLibraryLoader::kRetryAfterMs);
    EXPECT_EQ(m_loader.Get(), g_loadResult);
    AdvanceTo(5 * CLibraryLoader::kRetryAfterMs);
    EXPECT_EQ(m_loader.Get(), g_loadResult);
    EXPECT_EQ(m_loader.Loaded(), g_loadResult);
    EXPECT_EQ(g_loads, 2);
}

TEST_F(LibraryLoaderTest, ThreadsRacingAFailingSearchShareIt) {
    g_loadDelayMs = 50;  // the others arrive while it runs
    struct Thread {
        static DWORD WINAPI Run(void* loader) {
            return static_cast<CLibraryLoader*>(loader)->Get() == nullptr ? 0 : 1;
        }
    };
    std::vector<HANDLE> threads;
    for (int i = 0; i < 8; ++i)
        threads.push_back(CreateThread(nullptr, 0, Thread::Run, &m_loader, 0, nullptr));
    ASSERT_EQ(WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE,
                                     30000),
              WAIT_OBJECT_0);
    for (HANDLE thread : threads) {
        DWORD code = 2;
        GetExitCodeThread(thread, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(thread);
    }
    EXPECT_EQ(g_loads, 1);
}

}  // namespace
