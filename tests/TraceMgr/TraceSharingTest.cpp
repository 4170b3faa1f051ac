// TraceSharingTest.cpp: one trace shared by the host and the worker: the host's GetTraceData
// copies on its thread while an atom on the worker keeps and drops its own references. The
// trace's count stays exact and the trace lives as long as anyone holds it.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "EngineTestKit.h"
#include "TraceAtoms/TraceAtomFile.h"

using namespace EngineTest;

TEST(TraceSharing, HostCopiesAndAtomReferencesKeepTheCountExact) {
    Manager mgr;
    ASSERT_TRUE(mgr->LoadRules(Rules(Item("a")).c_str()));
    CTraceDataPtr trace = MakeCountTrace(1, 10);
    ASSERT_TRUE(mgr.callBack()->AddTraceData(L"a", trace));
    CTraceAtomFile atom;  // no callback: its references are its own

    volatile LONG ready = 0;
    auto together = [&ready] {
        ::InterlockedIncrement(&ready);
        while (ready < 2) {
        }
    };
    std::thread host([&] {
        together();
        for (int i = 0; i < 200000; ++i) {
            CTraceDataPtr copy;
            mgr->GetTraceData(L"a", 0, &copy);
        }
    });
    std::thread worker([&] {
        together();
        for (int i = 0; i < 20000; ++i) {
            for (int n = 0; n < 10; ++n) atom.AddTrace(trace.get());
            atom.ClearTraces();
        }
    });
    host.join();
    worker.join();
    EXPECT_EQ(trace->m_nRef, 2) << "ours and the store's";
}
