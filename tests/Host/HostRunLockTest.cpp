// HostRunLockTest.cpp: one scan or clean of a user at a time. A second clean waits for the
// first and says so, or with --no-wait ends at once, having removed nothing; two cleans started
// together remove each file once, and the clean history records it once.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "HostFixture.h"

using namespace WyHostTest;

namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(HostRunLock, ASecondCleanWaitsForTheFirstOrEndsAtOnce) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    RunLockHolder first(true);  // a clean of the same user, running
    ASSERT_TRUE(first.held);

    WyTest::ProcessResult run = fixture.Run(L"clean --yes --no-wait");
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_TRUE(Contains(run.output, "another clean is running; --no-wait: nothing was scanned or removed"))
        << run.output;
    EXPECT_TRUE(fixture.AllThere());

    WyTest::ProcessResult second;
    std::thread waiting([&] { second = fixture.Run(L"clean --yes"); });
    Sleep(1500);
    EXPECT_TRUE(fixture.AllThere()) << "the second clean did not wait";
    first.Release();
    waiting.join();
    EXPECT_EQ(second.exitCode, 0u) << second.output;
    EXPECT_TRUE(Contains(second.output, "another clean is running; waiting")) << second.output;
    for (size_t i = 0; i < fixture.names.size(); ++i) EXPECT_FALSE(WyTest::FileExists(fixture.Path(i)));
}

TEST(HostRunLock, TwoCleansAtOnceRemoveAndRecordEachFileOnce) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    WyTest::ProcessResult runs[2];
    std::thread one([&] { runs[0] = fixture.Run(L"clean --yes"); });
    std::thread two([&] { runs[1] = fixture.Run(L"clean --yes"); });
    one.join();
    two.join();
    const std::string both = runs[0].output + runs[1].output;
    EXPECT_EQ(runs[0].exitCode, 0u) << runs[0].output;
    EXPECT_EQ(runs[1].exitCode, 0u) << runs[1].output;
    EXPECT_EQ(Occurrences(both, "3 files removed"), 1u) << both;
    EXPECT_EQ(Occurrences(both, "nothing to remove"), 1u) << both;
    const WyTest::ProcessResult history =
        WyTest::RunProcess(L"\"" + HostExe() + L"\" history --json --limit 1000");
    for (size_t i = 0; i < fixture.names.size(); ++i)
        EXPECT_EQ(Occurrences(history.output, "\"path\":\"" + JsonPath(fixture.Path(i)) + "\""), 1u)
            << WyTest::ToUtf8(fixture.names[i]);
}
