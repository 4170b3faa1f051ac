// LogExTest.cpp: the log object of WyLogEx.dll: records written as the engine builds them
// (wide and narrow formats with Microsoft printf meanings), the level threshold and its
// setting, refused records, long messages, the cross-process mutex, rotation and many threads.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <thread>
#include <vector>

#include "IWyLogEx.h"
#include "support/PredefKeyOverride.h"
#include "SuiteLibrary.h"
#include "support/TestSupport.h"

namespace {

const wchar_t kSource[] = L"TraceMgr/TraceItemMgr.cpp";
const wchar_t kFunction[] = L"CTraceItemMgr::ScanImp";

// Builds the record on the stack with the caller's argument list, as the engine does.
void WriteWide(IWyLogEx* log, DWORD level, DWORD line, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    LogExRecord record = {sizeof(LogExRecord), 0, level, 0, L"WyTraceClearDll.dll", kSource,
                          line, kFunction, format, nullptr, &args};
    log->Write(&record);
    va_end(args);
}

void WriteNarrow(IWyLogEx* log, DWORD level, DWORD line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogExRecord record = {sizeof(LogExRecord), 0, level, 0, L"WyTraceClearDll.dll", kSource,
                          line, kFunction, nullptr, format, &args};
    log->Write(&record);
    va_end(args);
}

std::vector<std::string> ReadLines(const std::wstring& path) {
    std::string bytes;
    std::vector<std::string> lines;
    if (!WyTest::ReadFileBytes(path, &bytes)) return lines;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back("<unterminated>" + bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(),
                                                      tail) == 0;
}

class WyLogExTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_lib.loaded());
        auto get = WY_SUITE_FN(m_lib, GetWyLogEx);
        ASSERT_NE(get, nullptr);
        m_log = get();
        ASSERT_NE(m_log, nullptr);
        m_log->UnInit();
        m_mutexName = L"Global\\" + WyTest::UniqueName(L"WyLogTest");
        m_logPath = m_temp / L"Log\\WyLogEx.log";
    }
    void TearDown() override {
        if (!m_log) return;
        m_log->UnInit();
        m_log->SetLevel(WYLOG_TRACE);
    }
    bool Init() { return m_log->Init(m_mutexName.c_str(), m_temp.path().c_str()); }

    WyTest::CSuiteLibrary m_lib{L"WyLogEx.dll"};
    WyTest::TempDir m_temp{L"wylog"};
    IWyLogEx* m_log = nullptr;
    std::wstring m_mutexName;
    std::wstring m_logPath;
};

TEST_F(WyLogExTest, OneProcessWideObject) {
    EXPECT_EQ(WY_SUITE_FN(m_lib, GetWyLogEx)(), m_log);
    void* unknown = nullptr;
    EXPECT_EQ(m_log->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, m_log);
    m_log->Release();
    m_log->Release();  // more Releases than references free nothing
    EXPECT_EQ(WY_SUITE_FN(m_lib, GetWyLogEx)(), m_log);
    EXPECT_EQ(m_lib.Proc("GetWyLogEx@0"), nullptr);
}

// The engine reaches the log object by table position only: Init 3, IsLevelEnabled 7, Write 8.
TEST_F(WyLogExTest, EngineSlotsSitAtTheirPositions) {
    typedef BOOL(STDMETHODCALLTYPE * InitFn)(void*, const wchar_t*, const wchar_t*);
    typedef BOOL(STDMETHODCALLTYPE * EnabledFn)(void*, DWORD);
    typedef void(STDMETHODCALLTYPE * WriteFn)(void*, const LogExRecord*);

    ASSERT_TRUE(WyTest::MethodAt<InitFn>(m_log, 3)(m_log, m_mutexName.c_str(),
                                                   m_temp.path().c_str()));
    m_log->SetLevel(WYLOG_INFO);
    auto enabled = WyTest::MethodAt<EnabledFn>(m_log, 7);
    EXPECT_TRUE(enabled(m_log, WYLOG_INFO));
    EXPECT_FALSE(enabled(m_log, WYLOG_TRACE));
    LogExRecord record = {sizeof(LogExRecord), 0, WYLOG_INFO, 0, L"m", L"s", 1, L"f", L"slot",
                          nullptr, nullptr};
    WyTest::MethodAt<WriteFn>(m_log, 8)(m_log, &record);
    std::vector<std::string> lines = ReadLines(m_logPath);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(EndsWith(lines[0], " m s(1) f: slot")) << lines[0];
}

TEST_F(WyLogExTest, WritesWideAndNarrowRecordsAsLines) {
    ASSERT_TRUE(Init());
    EXPECT_TRUE(WyTest::FileExists(m_temp / L"Log"));
    WriteWide(m_log, WYLOG_TRACE, 120, L"wide %s|%S|%d|%I64d|%u", L"w\x00e9", "narrow", -42,
              -9000000000LL, 7u);
    WriteNarrow(m_log, WYLOG_ERROR, 7, "narrow %s|%S|%d|%I64d", "n", L"wide", 5,
                1234567890123LL);
    WriteNarrow(m_log, WYLOG_FATAL, 8, "Get function \"%s\" address failed.", "WyIsVistaSystem");

    std::vector<std::string> lines = ReadLines(m_logPath);
    ASSERT_EQ(lines.size(), 3u);
    auto expected = [](int line, const std::string& message) {
        return " WyTraceClearDll.dll TraceMgr/TraceItemMgr.cpp(" + std::to_string(line) +
               ") CTraceItemMgr::ScanImp: " + message;
    };
    EXPECT_NE(lines[0].find(" TRACE ["), std::string::npos) << lines[0];
    EXPECT_TRUE(EndsWith(lines[0], expected(120, "wide w\xC3\xA9|narrow|-42|-9000000000|7")))
        << lines[0];
    EXPECT_NE(lines[1].find(" ERROR ["), std::string::npos) << lines[1];
    EXPECT_TRUE(EndsWith(lines[1], expected(7, "narrow n|wide|5|1234567890123"))) << lines[1];
    EXPECT_NE(lines[2].find(" FATAL ["), std::string::npos) << lines[2];
    EXPECT_TRUE(EndsWith(lines[2], "Get function \"WyIsVistaSystem\" address failed."));

    // "YYYY-MM-DD HH:MM:SS.mmm " leads every line.
    SYSTEMTIME now;
    GetLocalTime(&now);
    char year[8];
    snprintf(year, sizeof(year), "%04u-", now.wYear);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.compare(0, 5, year), 0) << line;
        ASSERT_GT(line.size(), 24u);
        EXPECT_EQ(line[10], ' ');
        EXPECT_EQ(line[19], '.');
        EXPECT_EQ(line[23], ' ');
    }
}

TEST_F(WyLogExTest, WriteBeforeInitOrAfterUnInitDoesNothing) {
    WriteWide(m_log, WYLOG_TRACE, 1, L"before");
    EXPECT_FALSE(WyTest::FileExists(m_temp / L"Log"));
    ASSERT_TRUE(Init());
    WriteWide(m_log, WYLOG_TRACE, 2, L"during");
    m_log->UnInit();
    WriteWide(m_log, WYLOG_TRACE, 3, L"after");
    std::vector<std::string> lines = ReadLines(m_logPath);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(EndsWith(lines[0], ": during"));
    EXPECT_FALSE(m_log->Init(m_mutexName.c_str(), nullptr));
    EXPECT_FALSE(m_log->Init(m_mutexName.c_str(), L""));
    EXPECT_FALSE(m_log->Init(nullptr, m_temp.path().c_str()));
}

TEST_F(WyLogExTest, LevelThreshold) {
    ASSERT_TRUE(Init());
    EXPECT_EQ(m_log->GetLevel(), static_cast<DWORD>(WYLOG_TRACE));
    m_log->SetLevel(WYLOG_WARN);
    EXPECT_EQ(m_log->GetLevel(), static_cast<DWORD>(WYLOG_WARN));
    const BOOL expected[] = {FALSE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, FALSE};
    for (DWORD level = 0; level < 8; ++level)
        EXPECT_EQ(m_log->IsLevelEnabled(level), expected[level]) << level;
    WriteWide(m_log, WYLOG_TRACE, 1, L"dropped");
    WriteWide(m_log, WYLOG_WARN, 2, L"kept");
    m_log->SetLevel(WYLOG_DISABLE);
    EXPECT_FALSE(m_log->IsLevelEnabled(WYLOG_FATAL));
    WriteWide(m_log, WYLOG_FATAL, 3, L"dropped");
    m_log->SetLevel(100);
    WriteWide(m_log, 7, 4, L"unknown level");
    std::vector<std::string> lines = ReadLines(m_logPath);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(EndsWith(lines[0], ": kept"));
}

TEST_F(WyLogExTest, ThresholdComesFromThePerUserSetting) {
    {
        WyTest::CPredefKeyOverride user(HKEY_CURRENT_USER);
        ASSERT_TRUE(user.active());
        ASSERT_TRUE(Init());
        EXPECT_EQ(m_log->GetLevel(), static_cast<DWORD>(WYLOG_TRACE));  // absent: TRACE
        ASSERT_TRUE(user.SetDword(L"Software\\Halvorn\\Sweepkit", L"LogLevel", WYLOG_ERROR));
        ASSERT_TRUE(Init());
        EXPECT_EQ(m_log->GetLevel(), static_cast<DWORD>(WYLOG_ERROR));
        EXPECT_TRUE(m_log->IsLevelEnabled(WYLOG_ERROR));
        EXPECT_FALSE(m_log->IsLevelEnabled(WYLOG_WARN));
        ASSERT_TRUE(user.SetDword(L"Software\\Halvorn\\Sweepkit", L"LogLevel", WYLOG_DEBUG));
        ASSERT_TRUE(Init());
        EXPECT_TRUE(m_log->IsLevelEnabled(WYLOG_DEBUG));
    }
}

TEST_F(WyLogExTest, RefusesRecordsOfAnotherSize) {
    ASSERT_TRUE(Init());
    LogExRecord record = {40, 0, WYLOG_TRACE, 0, L"m", L"s", 1, L"f", L"bad size", nullptr,
                          nullptr};
    m_log->Write(&record);
    m_log->Write(nullptr);
    record.cbSize = sizeof(LogExRecord);
    record.formatW = L"100%% literal without arguments";
    m_log->Write(&record);
    record.formatW = nullptr;  // neither format: an empty message
    m_log->Write(&record);
    std::vector<std::string> lines = ReadLines(m_logPath);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(EndsWith(lines[0], " m s(1) f: 100%% literal without arguments")) << lines[0];
    EXPECT_TRUE(EndsWith(lines[1], " m s(1) f: -")) << lines[1];
}

TEST_F(WyLogExTest, LongMessagesAreCutAndLineBreaksFlattened) {
    ASSERT_TRUE(Init());
    const std::wstring longWide(20000, L'w');
    const std::string longNarrow(20000, 'n');
    WriteWide(m_log, WYLOG_TRACE, 1, L"%s", longWide.c_str());
    WriteNarrow(m_log, WYLOG_TRACE, 2, "%s", longNarrow.c_str());
    WriteWide(m_log, WYLOG_TRACE, 3, L"first\r\nsecond\nthird");
    std::vector<std::string> lines = ReadLines(m_logPath);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(EndsWith(lines[0], ": " + std::string(4095, 'w')));
    EXPECT_EQ(lines[0].find(std::string(4096, 'w')), std::string::npos);
    EXPECT_TRUE(EndsWith(lines[1], ": " + std::string(4095, 'n')));
    EXPECT_TRUE(EndsWith(lines[2], ": first  second third")) << lines[2];
}

TEST_F(WyLogExTest, WritersWaitForTheNamedMutex) {
    ASSERT_TRUE(Init());
    // Another process would hold the same name; a second handle in this one acts the same.
    UniqueHandle other(CreateMutexW(nullptr, FALSE, m_mutexName.c_str()));
    ASSERT_TRUE(other.valid());
    ASSERT_EQ(WaitForSingleObject(other.get(), 0), WAIT_OBJECT_0);
    std::thread writer([this] { WriteWide(m_log, WYLOG_TRACE, 1, L"waited"); });
    Sleep(200);
    EXPECT_TRUE(ReadLines(m_logPath).empty());
    ReleaseMutex(other.get());
    writer.join();
    std::vector<std::string> lines = ReadLines(m_logPath);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(EndsWith(lines[0], ": waited"));
}

TEST_F(WyLogExTest, AFullFileIsRotated) {
    ASSERT_TRUE(Init());
    const std::string old(4 * 1024 * 1024, 'o');
    ASSERT_TRUE(WyTest::WriteFileBytes(m_logPath, old));
    WriteWide(m_log, WYLOG_TRACE, 1, L"fresh");
    std::vector<std::string> lines = ReadLines(m_logPath);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(EndsWith(lines[0], ": fresh"));
    std::string rotated;
    ASSERT_TRUE(WyTest::ReadFileBytes(m_temp / L"Log\\WyLogEx.1.log", &rotated));
    EXPECT_EQ(rotated.size(), old.size());
}

TEST_F(WyLogExTest, ManyThreadsWriteWholeLines) {
    ASSERT_TRUE(Init());
    const int kThreads = 8, kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            const std::wstring payload(200, wchar_t(L'a' + t));
            for (int i = 0; i < kEach; ++i) {
                if (m_log->IsLevelEnabled(WYLOG_TRACE))
                    WriteWide(m_log, WYLOG_TRACE, static_cast<DWORD>(i), L"%d:%s", t,
                              payload.c_str());
            }
        });
    for (std::thread& thread : threads) thread.join();
    std::vector<std::string> lines = ReadLines(m_logPath);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kEach));
    for (const std::string& line : lines) {
        size_t colon = line.rfind(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        const int t = line[colon + 2] - '0';
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(line.substr(colon + 4), std::string(200, char('a' + t))) << line;
    }
}

}  // namespace
