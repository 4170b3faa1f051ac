// ReferenceCountTest.cpp: a trace's and an atom's reference count stay exact while two threads
// take and drop references at once, as the host's copies of a trace race the worker's.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "AtomTestKit.h"

using namespace AtomTest;

namespace {

const int kRounds = 200000;

// Runs body kRounds times on each of two threads, started together.
void Hammer(const std::function<void()>& body) {
    volatile LONG ready = 0;
    auto run = [&] {
        ::InterlockedIncrement(&ready);
        while (ready < 2) {
        }
        for (int i = 0; i < kRounds; ++i) body();
    };
    std::thread first(run), second(run);
    first.join();
    second.join();
}

}  // namespace

TEST(ReferenceCount, TwoThreadsOnOneTraceKeepItsCountExact) {
    CTraceDataPtr held(MakeTrace(TRACE_FILE, {{L"filepath", L"C:\\t\\a.tmp"}}));
    Hammer([&] { CTraceDataPtr copy(held); });
    EXPECT_EQ(held->m_nRef, 1);
}

TEST(ReferenceCount, TwoThreadsOnOneAtomKeepItsCountExact) {
    CTraceAtomPtr held(new CTestAtom);
    Hammer([&] { CTraceAtomPtr copy(held); });
    EXPECT_EQ(held->m_nRef, 1);
}
