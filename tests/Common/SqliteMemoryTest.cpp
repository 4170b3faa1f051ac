// SqliteMemoryTest.cpp: SQLite's memory methods and their count, driven with the tests' own
// clock, module name and registry key; and their install into SQLite.
#include <windows.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

#include "Common/DataBaseOpt.h"
#include "Common/SqliteMemory.h"
#include "support/TestSupport.h"

namespace {

DWORD g_tick = 0;
DWORD WINAPI TestTick() { return g_tick; }
const long long kNow = 1700000000;
long long TestNow() { return kNow; }

CSqliteMemoryAccount::Environment TestEnvironment(const WyTest::ScratchKey& key,
                                                  const wchar_t* module) {
    return {TestTick, TestNow, module, HKEY_CURRENT_USER, key.subKey()};
}

bool HasPublished(const WyTest::ScratchKey& key) {
    return RegQueryValueExW(key.key(), L"ResInRTP_Sqllite", nullptr, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
}

void SetResMon(const WyTest::ScratchKey& key, const std::wstring& text) {
    RegSetValueExW(key.key(), L"ResMon", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::wstring Stamp(long long secondsFromNow, int flag) {
    return std::to_wstring(kNow + secondsFromNow) + L":" + std::to_wstring(flag);
}

// Each live block counts its rounded size and its 8-byte header; a failed allocation or resize
// counts nothing; a block is uncounted whatever its size; a zero header frees without a change.
TEST(SqliteMemory, CountsEveryLiveBlock) {
    WyTest::ScratchKey key(L"sqlmem");
    CSqliteMemoryAccount account(TestEnvironment(key, L"C:\\p\\wytrace.exe"));
    void* small = account.Allocate(13);
    ASSERT_TRUE(small);
    EXPECT_EQ(account.Size(small), 16);
    EXPECT_EQ(account.Bytes(), 24);
    small = account.Reallocate(small, 40);
    ASSERT_TRUE(small);
    EXPECT_EQ(account.Size(small), 40);
    EXPECT_EQ(account.Bytes(), 48);

    EXPECT_EQ(account.Allocate(0x7FFFFFF0), nullptr);  // 2 GiB: no such block in this process
    EXPECT_EQ(account.Bytes(), 48);
    EXPECT_EQ(account.Reallocate(small, 0x7FFFFFF0), nullptr);
    EXPECT_EQ(account.Bytes(), 48);
    EXPECT_EQ(account.Size(small), 40);  // the block is still whole

    void* large = account.Allocate(70 * 1024 * 1024);
    ASSERT_TRUE(large);
    EXPECT_EQ(account.Bytes(), 48 + 70 * 1024 * 1024 + 8);
    account.Free(large);
    EXPECT_EQ(account.Bytes(), 48);

    account.Free(small);
    EXPECT_EQ(account.Bytes(), 0);

    void* zeroed = account.Allocate(8);
    static_cast<long long*>(zeroed)[-1] = 0;
    account.Free(zeroed);
    EXPECT_EQ(account.Bytes(), 16);
    EXPECT_EQ(account.Size(nullptr), 0);
    EXPECT_FALSE(HasPublished(key));  // not the real-time-protection process
}

// In the real-time-protection process (its name in any case) with the monitor on, the count is
// published once more than 300,000 ms have passed since the first counted change.
TEST(SqliteMemory, FirstPublicationAfterFiveMinutes) {
    WyTest::ScratchKey key(L"sqlmem");
    SetResMon(key, Stamp(-60, 1));
    CSqliteMemoryAccount account(TestEnvironment(key, L"C:\\Program Files\\S\\SWKRTP.EXE"));
    g_tick = 1000;
    void* first = account.Allocate(8);
    g_tick = 1000 + 300000;
    void* second = account.Allocate(8);
    EXPECT_FALSE(HasPublished(key));
    g_tick = 1000 + 300001;
    void* third = account.Allocate(8);
    ASSERT_TRUE(HasPublished(key));
    wchar_t text[64] = {};
    DWORD bytes = sizeof(text) - sizeof(wchar_t);
    ASSERT_EQ(RegQueryValueExW(key.key(), L"ResInRTP_Sqllite", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(text), &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(text), std::to_wstring(kNow) + L":48");
    for (void* block : {first, second, third}) account.Free(block);
}

// The switch: the real-time-protection process only, a "ResMon" flag set within the last 12
// hours; anything else leaves it off, and nothing is written.
TEST(SqliteMemory, SwitchRules) {
    struct Case {
        const wchar_t* module;
        std::wstring resMon;  // empty: no value
        bool published;
    } const cases[] = {
        {L"C:\\p\\SwkRTP.exe", Stamp(-10, 1), true},
        {L"C:\\p\\swkrtp.exe", Stamp(0, 5), true},
        {L"C:\\p\\wytrace.exe", Stamp(-10, 1), false},
        {L"C:\\SwkRTP.exe\\other.exe", Stamp(-10, 1), false},
        {L"C:\\p\\SwkRTP.exe", Stamp(-43200, 1), false},
        {L"C:\\p\\SwkRTP.exe", Stamp(-10, 0), false},
        {L"C:\\p\\SwkRTP.exe", Stamp(100, 1), false},
        {L"C:\\p\\SwkRTP.exe", L"soon", false},
        {L"C:\\p\\SwkRTP.exe", L"", false},
    };
    for (const Case& c : cases) {
        WyTest::ScratchKey key(L"sqlmem");
        if (!c.resMon.empty()) SetResMon(key, c.resMon);
        CSqliteMemoryAccount account(TestEnvironment(key, c.module));
        g_tick = 50;
        void* a = account.Allocate(8);
        g_tick = 50 + 400000;
        void* b = account.Allocate(8);
        EXPECT_EQ(HasPublished(key), c.published) << c.module << " " << WyTest::ToUtf8(c.resMon);
        account.Free(a);
        account.Free(b);
    }
}

// Installed before SQLite's first use, the methods carry all of SQLite's memory: the count is
// SQLite's own figure plus 8 bytes a live block, and both come back to their start.
TEST(SqliteMemoryInstall, CarriesSqlitesMemory) {
    ASSERT_EQ(WySqliteMemory::PrepareSqlite(), SQLITE_OK);
    EXPECT_EQ(WySqliteMemory::PrepareSqlite(), SQLITE_OK);  // once per process
    CSqliteMemoryAccount& account = CSqliteMemoryAccount::Process();
    const LONG startBytes = account.Bytes();
    const sqlite3_int64 startUsed = sqlite3_memory_used();
    WyTest::TempDir dir(L"sqlmem");
    {
        CSqlLiteConnection db;
        ASSERT_TRUE(db.OpenFile(dir / L"m.db", CSqlLiteConnection::kReadWriteCreate));
        ASSERT_EQ(db.ExecuteUpdate(L"CREATE TABLE t(x); INSERT INTO t VALUES(randomblob(5000))"),
                  1);
        const long long above = account.Bytes() - sqlite3_memory_used();
        EXPECT_GT(account.Bytes(), startBytes + 5000);
        EXPECT_GT(above, 0);
        EXPECT_EQ(above % 8, 0);
    }
    EXPECT_EQ(sqlite3_memory_used(), startUsed);
    EXPECT_EQ(account.Bytes(), startBytes);
}

// SQLite in use before the install keeps its own allocator; SQLite goes on working.
TEST(SqliteMemoryInstall, AfterSqliteStartedKeepsItsAllocator) {
    ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);
    EXPECT_EQ(WySqliteMemory::PrepareSqlite(), SQLITE_MISUSE);
    WyTest::TempDir dir(L"sqlmem");
    CSqlLiteConnection db;
    ASSERT_TRUE(db.OpenFile(dir / L"m.db", CSqlLiteConnection::kReadWriteCreate));
    EXPECT_EQ(db.ExecuteUpdate(L"CREATE TABLE t(x); INSERT INTO t VALUES(1)"), 1);
    EXPECT_EQ(CSqliteMemoryAccount::Process().Bytes(), 0);
}

}  // namespace
