// SehGuardTest.cpp: the structured-exception guard: handled faults, faults passed on to an
// outer frame, unwinding of the frames in between, resumption, and the restored chain.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Common/SehGuard.h"

namespace {

// On 32-bit x86 Windows, fs:0 holds the head of the current thread's handler chain. The asm is
// volatile so that each call reads it afresh; tests compare the head before and after a guard to
// see that no record was left linked.
EXCEPTION_REGISTRATION_RECORD* ChainHead() {
    EXCEPTION_REGISTRATION_RECORD* head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

// Read through a volatile, so the compiler cannot see the null and drop the write.
int* volatile g_null = nullptr;
__attribute__((noinline)) void WriteThroughNull() { *g_null = 7; }

const DWORD kTestCode = 0xE0575931;

// What a frame of the "called code" was shown. With handleOwn it resumes after a
// RaiseException of kTestCode itself; everything else it passes on.
struct ProbeCounts {
    bool handleOwn;
    // Counts the calls that ask for a decision. Unwind calls go to the other counter, so one fault
    // that is passed on and handled further out adds one to each.
    int exceptions;
    int unwinds;
};

// The system hands a handler only the address of its registration record. ProbeHandler casts that
// address back to the whole frame to reach the counters, which works only while the record sits at
// offset 0.
struct ProbeFrame {
    EXCEPTION_REGISTRATION_RECORD registration;  // first: the chain entry points here
    ProbeCounts* counts;
};

EXCEPTION_DISPOSITION NTAPI ProbeHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT*,
                                         void*) {
    ProbeCounts* counts = static_cast<ProbeFrame*>(frame)->counts;
    // An unwind call is a notice that the frame is being discarded, so it is counted before the
    // exception code is looked at and can't be answered with a resume.
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) {
        ++counts->unwinds;
        return ExceptionContinueSearch;
    }
    ++counts->exceptions;
    // Resuming suits RaiseException, which simply returns to its caller. After a null write it
    // would run the same faulting instruction again, so other codes are passed on.
    if (counts->handleOwn && record->ExceptionCode == kTestCode)
        return ExceptionContinueExecution;
    return ExceptionContinueSearch;
}

// Runs body under a probe frame registered below the caller's frames.
__attribute__((noinline)) void WithProbe(ProbeCounts* counts, void (*body)()) {
    ProbeFrame probe;
    probe.counts = counts;
    probe.registration.Next = ChainHead();
    probe.registration.Handler = ProbeHandler;
    // The record must be complete before it becomes the chain head. The memory clobber keeps the
    // compiler from moving the stores above past this point.
    asm volatile("movl %0, %%fs:0" : : "r"(&probe.registration) : "memory");
    body();
    // Reached only when body returns. If an outer guard handles a fault, control never comes back
    // here and the probe leaves the chain through that guard's unwind.
    asm volatile("movl %0, %%fs:0" : : "r"(probe.registration.Next) : "memory");
}

TEST(SehGuard, CompletedBodyReturnsTrueAndRestoresTheChain) {
    EXCEPTION_REGISTRATION_RECORD* before = ChainHead();
    int runs = 0;
    EXPECT_TRUE(WySeh::Guarded([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ChainHead(), before);
}

TEST(SehGuard, HandledFaultReturnsFalseAndTheFilterSeesTheFault) {
    EXCEPTION_REGISTRATION_RECORD* before = ChainHead();
    DWORD seenCode = 0;
    // Starts at 1 because the expected fault address is 0.
    ULONG_PTR seenAddress = 1;
    bool finished = WySeh::Guarded([] { WriteThroughNull(); },
                                   [&](EXCEPTION_POINTERS* info) -> LONG {
                                       seenCode = info->ExceptionRecord->ExceptionCode;
                                       // For an access violation, element 0 tells the kind of
                                       // access and element 1 the address that was touched.
                                       seenAddress = info->ExceptionRecord->ExceptionInformation[1];
                                       return EXCEPTION_EXECUTE_HANDLER;
                                   });
    EXPECT_FALSE(finished);
    EXPECT_EQ(seenCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(seenAddress, 0u);
    EXPECT_EQ(ChainHead(), before);
    // The thread goes on normally: the same guard works again.
    EXPECT_FALSE(WySeh::Guarded([] { WriteThroughNull(); }));
    EXPECT_TRUE(WySeh::Guarded([] {}));
    EXPECT_EQ(ChainHead(), before);
}

TEST(SehGuard, PassedOnFaultReachesTheOuterGuardOnly) {
    EXCEPTION_REGISTRATION_RECORD* before = ChainHead();
    int innerFilter = 0, outerFilter = 0;
    bool innerFinished = true;
    bool outerFinished = WySeh::Guarded(
        [&] {
            innerFinished = WySeh::Guarded([] { WriteThroughNull(); },
                                           [&](EXCEPTION_POINTERS*) -> LONG {
                                               ++innerFilter;
                                               // The inner guard declines, so the search moves on
                                               // to the next record out, the outer guard's. The
                                               // unwind that follows must not run this filter
                                               // again, hence the count of 1 below.
                                               return EXCEPTION_CONTINUE_SEARCH;
                                           });
        },
        [&](EXCEPTION_POINTERS*) -> LONG {
            ++outerFilter;
            return EXCEPTION_EXECUTE_HANDLER;
        });
    EXPECT_FALSE(outerFinished);
    EXPECT_TRUE(innerFinished);  // never returned: the outer guard took over
    EXPECT_EQ(innerFilter, 1);
    EXPECT_EQ(outerFilter, 1);
    EXPECT_EQ(ChainHead(), before);
}

TEST(SehGuard, InnerHandlersSeeTheirOwnExceptionsFirst) {
    int outerFilter = 0;
    // With handleOwn set, the probe resumes the raise itself. It is nearer the chain head than the
    // guard, so the guard's filter is never asked and the body runs to its end.
    ProbeCounts counts = {true, 0, 0};
    bool finished = WySeh::Guarded(
        [&] { WithProbe(&counts, [] { RaiseException(kTestCode, 0, 0, nullptr); }); },
        [&](EXCEPTION_POINTERS*) -> LONG {
            ++outerFilter;
            return EXCEPTION_EXECUTE_HANDLER;
        });
    EXPECT_TRUE(finished);
    EXPECT_EQ(counts.exceptions, 1);
    EXPECT_EQ(outerFilter, 0);
}

TEST(SehGuard, HandledFaultUnwindsTheFramesAboveTheGuard) {
    EXCEPTION_REGISTRATION_RECORD* before = ChainHead();
    ProbeCounts counts = {false, 0, 0};
    // Starts at -1 so that a filter that never ran can't pass for one that saw 0 unwinds.
    int unwindsWhenFiltered = -1;
    bool finished = WySeh::Guarded([&] { WithProbe(&counts, [] { WriteThroughNull(); }); },
                                   [&](EXCEPTION_POINTERS*) -> LONG {
                                       // Copies the count while the search is still going on; the
                                       // probe has been asked by now but not yet unwound.
                                       unwindsWhenFiltered = counts.unwinds;
                                       return EXCEPTION_EXECUTE_HANDLER;
                                   });
    EXPECT_FALSE(finished);
    EXPECT_EQ(counts.exceptions, 1);     // the inner frame was asked first
    EXPECT_EQ(unwindsWhenFiltered, 0);   // and unwound only once the guard chose to handle
    EXPECT_EQ(counts.unwinds, 1);
    EXPECT_EQ(ChainHead(), before);
}

TEST(SehGuard, ContinueExecutionResumesAfterTheException) {
    int filterCalls = 0;
    bool after = false;
    bool finished = WySeh::Guarded(
        [&] {
            // Flags of 0 make the exception continuable, which the filter's resume answer depends
            // on.
            RaiseException(kTestCode, 0, 0, nullptr);
            after = true;
        },
        [&](EXCEPTION_POINTERS* info) -> LONG {
            ++filterCalls;
            // Only the test's own code is resumed. Any other fault ends the body, since resuming
            // it could repeat it endlessly.
            return info->ExceptionRecord->ExceptionCode == kTestCode
                       ? EXCEPTION_CONTINUE_EXECUTION
                       : EXCEPTION_EXECUTE_HANDLER;
        });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(after);
    EXPECT_EQ(filterCalls, 1);
}

TEST(SehGuard, CppExceptionDoesNotCrossTheGuard) {
    EXCEPTION_REGISTRATION_RECORD* before = ChainHead();
    // A C++ throw gives the same false as a fault, and the test gets past this line only if the
    // exception stops at the guard.
    EXPECT_FALSE(WySeh::Guarded([] { throw std::runtime_error("inside"); }));
    EXPECT_EQ(ChainHead(), before);
}

TEST(SehGuard, GuardsOnOtherThreadsAreIndependent) {
    // Both start true, so each false at the end must have been written by its thread. Each thread
    // has its own element, so no lock is needed.
    bool results[2] = {true, true};
    struct Thread {
        static DWORD WINAPI Run(void* out) {
            *static_cast<bool*>(out) = WySeh::Guarded([] { WriteThroughNull(); });
            return 0;
        }
    };
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = CreateThread(nullptr, 0, Thread::Run, &results[i], 0, nullptr);
    // Waits for both threads, for at most 10 seconds, before their results are read.
    WaitForMultipleObjects(2, threads, TRUE, 10000);
    for (HANDLE thread : threads) CloseHandle(thread);
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(results[1]);
}

}  // namespace
