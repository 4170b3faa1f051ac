// LogFileLinkTest.cpp: the shared log file of WyLogEx.dll, when its name is a Unix link to a file
// elsewhere: no line reaches that file.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "IWyLogEx.h"
#include "SuiteLibrary.h"
#include "support/ScopedUnixLink.h"
#include "support/TestSupport.h"

namespace {

void WriteLine(IWyLogEx* log, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    LogExRecord record = {sizeof(LogExRecord), 0, WYLOG_FATAL, 0, L"WyTraceClearDll.dll",
                          L"Test.cpp", 1, L"Test", format, nullptr, &args};
    log->Write(&record);
    va_end(args);
}

TEST(LogFileLinkTest, ALogFileThatIsALinkTakesNoLine) {
    WyTest::CSuiteLibrary lib(L"WyLogEx.dll");
    ASSERT_TRUE(lib.loaded());
    auto get = WY_SUITE_FN(lib, GetWyLogEx);
    ASSERT_NE(get, nullptr);
    IWyLogEx* log = get();
    ASSERT_NE(log, nullptr);
    WyTest::TempDir temp(L"wyloglink");
    WyTest::TempDir outside(L"victim");
    const std::wstring victim = outside / L"victim.txt";
    const std::string text = "victim's own text";
    ASSERT_TRUE(WyTest::WriteFileBytes(victim, text));
    ASSERT_TRUE(CreateDirectoryW((temp / L"Log").c_str(), nullptr));
    WyTest::ScopedUnixLink link(temp / L"Log\\WyLogEx.log", victim);
    ASSERT_TRUE(link.made());

    log->UnInit();
    const std::wstring mutexName = L"Global\\" + WyTest::UniqueName(L"WyLogLink");
    ASSERT_TRUE(log->Init(mutexName.c_str(), temp.path().c_str()));
    WriteLine(log, L"a line %d", 1);
    log->UnInit();

    std::string after;
    ASSERT_TRUE(WyTest::ReadFileBytes(victim, &after));
    EXPECT_TRUE(text == after) << after.size() << " bytes";
    EXPECT_TRUE(link.IsIntact());
}

}  // namespace
