// ReferenceCountTest.cpp: an atom's reference count stays exact while two threads take and drop
// references at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/TestDoubles.h"

using namespace WyTest;

TEST(ReferenceCount, TwoThreadsOnOneAtomKeepItsCountExact) {
    CTraceAtomPtr held(new TestAtom);
    volatile LONG ready = 0;
    auto hammer = [&] {
        ::InterlockedIncrement(&ready);
        while (ready < 2) {
        }
        // Copies kept for a while, so that each taking and dropping is a real change.
        for (int round = 0; round < 20000; ++round) std::vector<CTraceAtomPtr> copies(64, held);
    };
    std::thread first(hammer), second(hammer);
    first.join();
    second.join();
    EXPECT_EQ(held->m_nRef, 1);
}
