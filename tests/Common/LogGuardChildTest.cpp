// LogGuardChildTest.cpp: the log front end in a host of its own (WyLogChild.exe), beside the
// stand-in WyLogEx.dll: the records it hands over, a host without the library, and a fault in
// the library passed on once per 12 hours and swallowed otherwise.
#include <gtest/gtest.h>

#include "Common/LogExHolder.h"
#include "CommonTestKit.h"

namespace {

using CommonTest::AnyContains;
using CommonTest::CallLines;
using CommonTest::CountStartingWith;

const LONGLONG kHour = 3600;

// A temporary folder holding the child host and, optionally, the stand-in library.
class ChildFolder {
public:
    // The members exist before the body runs, so exe() and m_dir can be used here. EXPECT is used
    // because gtest's ASSERT macros do not compile in a constructor. The fault switch is a
    // separate empty file, so the same library serves both kinds of test.
    explicit ChildFolder(bool withLibrary, bool faulting = false) {
        EXPECT_TRUE(CommonTest::CopyTo(CommonTest::ChildHost(), exe()));
        if (withLibrary) {
            EXPECT_TRUE(CommonTest::CopyTo(CommonTest::FaultLogLibrary(), m_dir / L"WyLogEx.dll"));
        }
        if (faulting) {
            EXPECT_TRUE(WyTest::WriteFileBytes(m_dir / L"fault.on", ""));
        }
    }
    std::wstring path() const { return m_dir.path(); }
    std::wstring exe() const { return m_dir / L"WyLogChild.exe"; }
    std::wstring stamp() const { return m_dir / L"LastException.dat"; }
    WyTest::ProcessResult Run(const std::wstring& arguments) const {
        return CommonTest::RunChild(exe(), arguments, path());
    }
    // The call log outlives a child process, so a second run's calls would be counted together
    // with the first's. The stamp is left alone, since the next run depends on it.
    void ForgetCalls() const { DeleteFileW((m_dir / L"calls.txt").c_str()); }

private:
    WyTest::TempDir m_dir{L"logchild"};
};

TEST(LogChild, EachLineReachesTheLibraryAsOneRecord) {
    ChildFolder child(true);
    WyTest::ProcessResult run = child.Run(L"log 2");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("logged 2"), std::string::npos) << run.output;

    std::vector<std::string> lines = CallLines(child.path());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Init Global\\YmMaster{A70D9820-8CAC-4a7d-BE89-93C635017BBC} | " +
                            WyTest::ToUtf8(child.path()));
    // "log 2" produces two numbered lines and a narrow one at level 5, then one line at level 4.
    // That makes 3 + 1 questions, one before each of the four writes.
    EXPECT_EQ(CountStartingWith(lines, "IsLevelEnabled 5"), 3);
    EXPECT_EQ(CountStartingWith(lines, "IsLevelEnabled 4"), 1);
    // The size is that of the record in a 32-bit process: its six pointers alone would take 48
    // bytes at eight bytes each. A change to the record's members or to the build's pointer size
    // changes this number.
    const char* writes[] = {
        "Write size=44 level=5 formats=one module=WyLogChild.exe function=LogChild::LogLines | "
        "line 1 of 2",
        "Write size=44 level=5 formats=one module=WyLogChild.exe function=LogChild::LogLines | "
        "line 2 of 2",
        "Write size=44 level=5 formats=one module=WyLogChild.exe function=LogChild::LogLines | "
        "narrow text",
        "Write size=44 level=4 formats=one module=WyLogChild.exe function=LogChild::LogLines | "
        "info 4",
    };
    // The search ignores order and would not notice extra records. The count of four after it
    // rules those out.
    for (const char* write : writes) EXPECT_TRUE(AnyContains(lines, write)) << write;
    EXPECT_EQ(CountStartingWith(lines, "Write"), 4);
}

TEST(LogChild, WithoutTheLibraryLogCallsDoNothing) {
    ChildFolder child(false);
    WyTest::ProcessResult run = child.Run(L"log 3");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // Logging must not disturb the caller's last error, even when the search for the library
    // fails.
    EXPECT_NE(run.output.find("lasterror=1234"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("logged 3"), std::string::npos) << run.output;
    EXPECT_FALSE(WyTest::FileExists(child.stamp()));
}

TEST(LogChild, FaultIsPassedOnOncePer12HoursAndSwallowedOtherwise) {
    ChildFolder child(true, true);
    // Taken before the child starts, so a stamp the child writes must lie between this value and
    // the time read after it ends.
    LONGLONG before = LogExHolder::CurrentTime();
    ASSERT_TRUE(CommonTest::WriteStamp(child.stamp(), before - 13 * kHour));

    // 13 hours since the last one: passed on, the process dies in its own crash handling.
    WyTest::ProcessResult crashed = child.Run(L"log 3");
    ASSERT_TRUE(crashed.started);
    // The child must end by itself. A run stopped for taking too long would also lack the "logged"
    // line, so the two are told apart here.
    EXPECT_FALSE(crashed.timedOut);
    EXPECT_NE(crashed.exitCode, 0u) << crashed.output;
    EXPECT_EQ(crashed.output.find("logged"), std::string::npos) << crashed.output;
    // The first line faulted inside the library, and the process did not live to write the second.
    EXPECT_EQ(CountStartingWith(CallLines(child.path()), "Write"), 1);
    LONGLONG stamped = 0;
    ASSERT_TRUE(CommonTest::ReadStamp(child.stamp(), &stamped));
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, LogExHolder::CurrentTime());

    // Within 12 hours: swallowed; the host goes on and nothing more reaches the library.
    child.ForgetCalls();
    WyTest::ProcessResult survived = child.Run(L"log 3");
    ASSERT_TRUE(survived.started);
    EXPECT_EQ(survived.exitCode, 0u) << survived.output;
    EXPECT_NE(survived.output.find("logged 3"), std::string::npos) << survived.output;
    std::vector<std::string> lines = CallLines(child.path());
    EXPECT_EQ(CountStartingWith(lines, "Init"), 1);
    // The first line asks once and writes once, and that write faults. The remaining lines end in
    // the holder, which is broken by then, so neither count grows.
    EXPECT_EQ(CountStartingWith(lines, "IsLevelEnabled"), 1);
    EXPECT_EQ(CountStartingWith(lines, "Write"), 1);
    LONGLONG kept = 0;
    ASSERT_TRUE(CommonTest::ReadStamp(child.stamp(), &kept));
    // The swallowed fault leaves the stamp alone, so the 12 hours still run from the crash.
    EXPECT_EQ(kept, stamped);
}

}  // namespace
