// LogExHolderTest.cpp: where the log holder finds WyLogEx.dll, what it hands the library, and the
// decision taken for a fault inside the library.
#include <gtest/gtest.h>

#include "Common/LogExHolder.h"
#include "UniqueHandle.h"
#include "CommonTestKit.h"

namespace {

using CommonTest::CallLines;
using CommonTest::CountStartingWith;

const LONGLONG kNow = 1700000000;  // a fixed "now" for the stamp cases
// Stamps and clock values here count seconds, so the 12-hour limit the cases probe is 43200.
const LONGLONG kHour = 3600;

// The folder of the module that supplied the holder's log object.
std::wstring LogObjectFolder(const LogExHolder& holder) {
    // Stays null unless the lookup succeeds. The lookup takes no reference on the module, so this
    // helper leaves the library's load count as it was and has nothing to free.
    HMODULE module = nullptr;
    // The first pointer-sized word of an object with virtual methods is its vtable pointer, and
    // the table lies inside the module that implements the class. That address therefore names the
    // library that made the object, even when several copies of WyLogEx.dll come from different
    // folders. m_pLog must not be null here.
    void* vtable = *reinterpret_cast<void* const*>(holder.m_pLog);
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(vtable), &module))
        return std::wstring();
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring folder = path;
    // The cut is made at the last backslash, which is itself dropped, so the result compares with
    // folders written without one.
    return folder.substr(0, folder.find_last_of(L'\\'));
}

// Unloads the library that a test's holder loaded, so its temporary folder can go.
void Release(LogExHolder& holder) {
    // The lookup below adds no reference, so the one FreeLibrary gives back the reference taken
    // when the holder loaded the library. The object has to be read before that call, since its
    // vtable goes away with the module.
    HMODULE module = nullptr;
    if (holder.m_pLog &&
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           *reinterpret_cast<LPCWSTR*>(holder.m_pLog), &module))
        FreeLibrary(module);
    // The object belonged to the library just freed. Clearing the pointer also makes a second
    // Release on the same holder do nothing.
    holder.m_pLog = nullptr;
}

// Holders built by the test; the libraries they loaded are released at the end.
class HolderTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, also after a failed ASSERT in the test
    // body, so the DLL is unloaded by the time m_dir goes. A holder declared inside a test is not
    // covered and must be released there.
    void TearDown() override { Release(m_holder); }

    // Uses EXPECT for the copy because gtest's ASSERT macros return without a value and so cannot
    // be used in a function that returns a string. A failed copy is reported, and the test goes
    // on.
    std::wstring Folder(const std::wstring& name, bool withLibrary) {
        std::wstring folder = m_dir / name;
        CreateDirectoryW(folder.c_str(), nullptr);
        if (withLibrary) {
            EXPECT_TRUE(
                CommonTest::CopyTo(CommonTest::FaultLogLibrary(), folder + L"\\WyLogEx.dll"));
        }
        return folder;
    }

    WyTest::TempDir m_dir{L"holder"};
    // The zero initialiser matters: TearDown calls Release for tests that build nothing here too,
    // and it relies on a null m_pLog to skip them.
    LogExHolder m_holder = {};  // for tests that build one holder
};

// The first row puts the library in both folders, so it alone proves the order. The second shows
// the fallback, and the third shows that finding nothing leaves a usable holder that answers no.
TEST_F(HolderTest, HostFolderFirstThenInstallFolder) {
    struct Case {
        bool hostHasLibrary;
        bool installHasLibrary;
        const wchar_t* expectedFolder;  // "host", "install" or null for no library
    } cases[] = {
        {true, true, L"host"},
        {false, true, L"install"},
        {false, false, nullptr},
    };
    // Numbers the folders, giving host0 and install0, then host1 and install1. With a pair for
    // each row, one row's call log cannot be counted in another's.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        std::wstring host = Folder(L"host" + std::to_wstring(n), c.hostHasLibrary);
        std::wstring install = Folder(L"install" + std::to_wstring(n), c.installHasLibrary);
        // Advanced before the continue below, so that a row without a library would still move the
        // next one on to fresh folders.
        ++n;
        LogExHolder holder = {};
        holder.BuildFrom(host.c_str(), install.c_str());
        EXPECT_FALSE(holder.m_bBroken);
        // No library is a different state from a broken one: m_bBroken stays false, and
        // IsLevelEnabled has to answer without an object to ask.
        if (!c.expectedFolder) {
            EXPECT_EQ(holder.m_pLog, nullptr);
            EXPECT_FALSE(holder.IsLevelEnabled(WYLOG_TRACE));
            EXPECT_TRUE(CallLines(host).empty());
            EXPECT_TRUE(CallLines(install).empty());
            continue;
        }
        std::wstring expected = wcscmp(c.expectedFolder, L"host") == 0 ? host : install;
        ASSERT_NE(holder.m_pLog, nullptr);
        EXPECT_TRUE(CommonTest::SamePath(LogObjectFolder(holder), expected));
        EXPECT_STREQ(holder.m_szDir, expected.c_str());
        // Init went to the library once, with the object's name and the library's folder.
        std::vector<std::string> lines = CallLines(expected);
        // Exactly one line means that building the holder asks for no level and writes no record.
        // It also guards the index used next.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Init Global\\YmMaster{A70D9820-8CAC-4a7d-BE89-93C635017BBC} | " +
                                WyTest::ToUtf8(expected));
        // This holder is local to the loop, so TearDown does not know it. Its library is unloaded
        // before the next row starts.
        Release(holder);
    }
}

// The backslash and "WyLogEx.dll" add 12 characters, so the two host folders give paths of 258 and
// 259. The first is accepted and the second is passed over for the install folder.
TEST_F(HolderTest, HostFolderOf247CharactersIsSkipped) {
    std::wstring install = Folder(L"install", true);
    for (size_t length : {246u, 247u}) {
        SCOPED_TRACE(length);
        std::wstring host = CommonTest::MakeFolderOfLength(m_dir / std::to_wstring(length), length);
        // The case rests on one character, so the helper's result is checked before it is used.
        ASSERT_EQ(host.size(), length);
        // The library is present at both lengths. Falling back at 247 is thus due to the length
        // and not to a missing file.
        ASSERT_TRUE(CommonTest::CopyTo(CommonTest::FaultLogLibrary(), host + L"\\WyLogEx.dll"));
        LogExHolder holder = {};
        holder.BuildFrom(host.c_str(), install.c_str());
        ASSERT_NE(holder.m_pLog, nullptr);
        std::wstring expected = length < 247 ? host : install;
        EXPECT_TRUE(CommonTest::SamePath(LogObjectFolder(holder), expected));
        Release(holder);
    }
}

// The install folder is empty, so a library that loads must have come from the host folder with
// its trailing backslash. The module name is the bare file name of the running program, which ties
// this test to an executable called Common_tests.exe.
TEST_F(HolderTest, FolderWithTrailingBackslashAndModuleName) {
    std::wstring host = Folder(L"host", true) + L"\\";
    m_holder.BuildFrom(host.c_str(), L"");
    ASSERT_NE(m_holder.m_pLog, nullptr);
    EXPECT_STREQ(m_holder.m_szModule, L"Common_tests.exe");
}

TEST_F(HolderTest, HandledFaultInWriteTurnsLoggingOff) {
    // A stamp of now: the fault is swallowed rather than passed on.
    std::wstring host = Folder(L"host", true);
    ASSERT_TRUE(WyTest::WriteFileBytes(host + L"\\fault.on", ""));
    // The stamp is taken from the real clock because Write has no parameter for the time. Without
    // a recent stamp the fault would be passed on and would end the test program itself.
    ASSERT_TRUE(CommonTest::WriteStamp(host + L"\\LastException.dat", LogExHolder::CurrentTime()));
    m_holder.BuildFrom(host.c_str(), L"");
    ASSERT_NE(m_holder.m_pLog, nullptr);

    ASSERT_TRUE(m_holder.IsLevelEnabled(WYLOG_TRACE));
    LogExRecord record = {sizeof(LogExRecord), 0, WYLOG_TRACE, 0, m_holder.m_szModule, L"src",
                          1, L"fn", L"text", nullptr, nullptr};
    m_holder.Write(&record);
    EXPECT_TRUE(m_holder.m_bBroken);
    EXPECT_FALSE(m_holder.IsLevelEnabled(WYLOG_TRACE));
    // A second write to a holder that is already broken. It must return quietly without calling
    // the library again.
    m_holder.Write(&record);
    std::vector<std::string> lines = CallLines(host);
    // One question and one write are the calls made before the holder broke. The later
    // IsLevelEnabled and Write were answered by the holder alone, or these counts would be 2.
    EXPECT_EQ(CountStartingWith(lines, "IsLevelEnabled"), 1);
    EXPECT_EQ(CountStartingWith(lines, "Write"), 1);
}

// The stamp cases: what "LastException.dat" holds before, the verdict, and what it holds after.
TEST(LogFaultDecision, OneFaultPassedOnPer12Hours) {
    const std::string kNoFile = "none";
    struct Case {
        const char* label;
        std::string before;  // file bytes, or kNoFile
        LONG verdict;
        bool stampedNow;     // afterwards the file starts with kNow
    };
    // Gives the eight bytes of the number as they lie in memory, which is the form the stamp file
    // holds.
    auto stamp = [](LONGLONG seconds) {
        return std::string(reinterpret_cast<const char*>(&seconds), sizeof(seconds));
    };
    // The limit is inclusive: an age of 43200 seconds is passed on, 43199 is handled. A future
    // stamp gives an age of -3600, which is below the limit, so it is handled. Three bytes are too
    // few for a stamp and read as 0, an age of 1700000000 seconds, so that fault is passed on.
    const Case cases[] = {
        {"no file yet", kNoFile, EXCEPTION_CONTINUE_SEARCH, true},
        {"13 hours ago", stamp(kNow - 13 * kHour), EXCEPTION_CONTINUE_SEARCH, true},
        {"exactly 12 hours ago", stamp(kNow - 12 * kHour), EXCEPTION_CONTINUE_SEARCH, true},
        {"a second short of 12 hours", stamp(kNow - 12 * kHour + 1), EXCEPTION_EXECUTE_HANDLER,
         false},
        {"an hour ago", stamp(kNow - kHour), EXCEPTION_EXECUTE_HANDLER, false},
        {"in the future", stamp(kNow + kHour), EXCEPTION_EXECUTE_HANDLER, false},
        {"short file counts as 0", std::string("abc"), EXCEPTION_CONTINUE_SEARCH, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each row keeps the stamp written by one row from deciding the next.
        WyTest::TempDir dir(L"stamp");
        std::wstring file = dir / L"LastException.dat";
        if (c.before != kNoFile) {
            ASSERT_TRUE(WyTest::WriteFileBytes(file, c.before));
        }
        LONG faults = 0;
        EXPECT_EQ(LogExHolder::DecideFault(false, faults, dir.path().c_str(), kNow), c.verdict);
        // The counter belongs to the debugger path. Without a debugger the stamp decides and the
        // count stays as it was.
        EXPECT_EQ(faults, 0);
        std::string after;
        ASSERT_TRUE(WyTest::ReadFileBytes(file, &after));
        if (c.stampedNow) {
            EXPECT_EQ(after, stamp(kNow));
        } else {
            // A handled fault must not renew the stamp. If it did, a library faulting every hour
            // would keep moving the limit ahead and would not be passed on again.
            EXPECT_EQ(after, c.before);
        }
    }
}

// A fault is passed on only if that can be recorded. Otherwise the next one would find no recent
// stamp either, and the host would be brought down again and again.
TEST(LogFaultDecision, StampThatCannotBeWrittenMeansHandled) {
    WyTest::TempDir dir(L"stamp");
    LONG faults = 0;
    // The folder is missing.
    EXPECT_EQ(LogExHolder::DecideFault(false, faults, (dir / L"missing").c_str(), kNow),
              EXCEPTION_EXECUTE_HANDLER);
    // The file is held open by someone else without sharing.
    std::wstring file = dir / L"LastException.dat";
    // A stamp of 0 is long overdue, so the fault would be passed on if the file could be opened.
    // The handled verdict below can then come only from the lock.
    ASSERT_TRUE(CommonTest::WriteStamp(file, 0));
    {
        // A share mode of 0 makes other opens of the file fail while this handle lives. The block
        // ends before the last check, which has to write the same file.
        UniqueFile held(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                    nullptr));
        ASSERT_TRUE(held.valid());
        EXPECT_EQ(LogExHolder::DecideFault(false, faults, dir.path().c_str(), kNow),
                  EXCEPTION_EXECUTE_HANDLER);
    }
    // The joined path would be 260 characters or more, though the folder exists.
    std::wstring deep = CommonTest::MakeFolderOfLength(dir.path(), 250);
    // The folder's 250 characters, a backslash and the 17 of "LastException.dat" make 268.
    EXPECT_EQ(LogExHolder::DecideFault(false, faults, deep.c_str(), kNow),
              EXCEPTION_EXECUTE_HANDLER);
    EXPECT_FALSE(WyTest::FileExists(deep + L"\\LastException.dat"));
    // One backslash between folder and name, also after a folder ending in one.
    EXPECT_EQ(LogExHolder::DecideFault(false, faults, (dir.path() + L"\\").c_str(), kNow),
              EXCEPTION_CONTINUE_SEARCH);
    LONGLONG stored = 0;
    ASSERT_TRUE(CommonTest::ReadStamp(file, &stored));
    EXPECT_EQ(stored, kNow);
}

// Only a fault that is passed on raises the counter, so after eight faults it stands at 6, not 8.
// The caller owns the counter and must keep it between calls.
TEST(LogFaultDecision, UnderADebuggerTheFirstSixArePassedOn) {
    WyTest::TempDir dir(L"stamp");
    LONG faults = 0;
    for (int fault = 1; fault <= 8; ++fault) {
        SCOPED_TRACE(fault);
        LONG expected = fault <= 6 ? EXCEPTION_CONTINUE_SEARCH : EXCEPTION_EXECUTE_HANDLER;
        EXPECT_EQ(LogExHolder::DecideFault(true, faults, dir.path().c_str(), kNow), expected);
    }
    EXPECT_EQ(faults, 6);
    EXPECT_FALSE(WyTest::FileExists(dir / L"LastException.dat"));  // the stamp is not used
}

TEST(GetLogHolder, BuiltOnceForAllThreadsAndKeepsTheLastError) {
    const int kThreads = 8;
    // One slot for each thread, so the threads share no location and need no lock. The slots are
    // read after the wait below.
    LogExHolder* seen[kThreads] = {};
    HANDLE threads[kThreads];
    struct Thread {
        static DWORD WINAPI Run(void* out) {
            *static_cast<LogExHolder**>(out) = GetLogHolder();
            return 0;
        }
    };
    for (int i = 0; i < kThreads; ++i)
        threads[i] = CreateThread(nullptr, 0, Thread::Run, &seen[i], 0, nullptr);
    // Set after the threads are created, as CreateThread may change the last error, and directly
    // before the call under test. The value must survive whether this thread builds the holder or
    // finds it built.
    SetLastError(4321);
    LogExHolder* mine = GetLogHolder();
    EXPECT_EQ(GetLastError(), 4321u);
    WaitForMultipleObjects(kThreads, threads, TRUE, 30000);
    for (int i = 0; i < kThreads; ++i) {
        CloseHandle(threads[i]);
        EXPECT_EQ(seen[i], mine);
    }
}

}  // namespace
