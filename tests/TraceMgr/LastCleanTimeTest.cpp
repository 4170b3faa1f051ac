// LastCleanTimeTest.cpp: the stored start time of trace runs in the user's registry: what one
// call reads, stores and derives for each stored state. The key is the real path, in a user hive
// private to this process; its values are saved before and restored after each case.
#include <gtest/gtest.h>

#include <time.h>

#include <string>
#include <vector>

#include "EngineTestKit.h"
#include "support/PredefKeyOverride.h"
#include "TraceMgr/LastCleanTime.h"

using namespace EngineTest;

namespace {

const wchar_t kKey[] = L"Software\\Halvorn\\Sweepkit\\SystemOptimize";
const wchar_t kValue[] = L"TraceLastCleanStartTime";

// Saves every value of the key (or its absence) and puts it back on destruction.
class SavedKey {
public:
    SavedKey() {
        UniqueKey key;
        m_existed = ::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, key.put()) ==
                    ERROR_SUCCESS;
        if (!m_existed) return;
        for (DWORD index = 0;; ++index) {
            wchar_t name[16384];
            DWORD nameChars = 16384, type = 0, bytes = 0;
            if (::RegEnumValueW(key.get(), index, name, &nameChars, nullptr, &type, nullptr,
                                &bytes) != ERROR_SUCCESS)
                break;
            Value value{name, type, std::vector<BYTE>(bytes + 2)};
            DWORD size = bytes + 2;
            ::RegQueryValueExW(key.get(), name, nullptr, nullptr, value.data.data(), &size);
            value.data.resize(size);
            m_values.push_back(value);
        }
    }
    ~SavedKey() {
        if (!m_existed) {
            ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
            return;
        }
        UniqueKey key;
        ::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          key.put(), nullptr);
        ::RegDeleteValueW(key.get(), kValue);
        for (const Value& value : m_values)
            ::RegSetValueExW(key.get(), value.name.c_str(), 0, value.type, value.data.data(),
                             static_cast<DWORD>(value.data.size()));
    }

private:
    struct Value {
        std::wstring name;
        DWORD type;
        std::vector<BYTE> data;
    };
    bool m_existed = false;
    std::vector<Value> m_values;
};

// Points this process's HKEY_CURRENT_USER at a scratch key: host scans in other test processes
// write the same value, and one landing between Prepare and the call would change its answer.
class PrivateUserHive : public WyTest::CPredefKeyOverride {
public:
    PrivateUserHive() : WyTest::CPredefKeyOverride(HKEY_CURRENT_USER) {}
};

enum class Stored { NoKey, NoValue, Text };

bool ReadStored(std::wstring* text) {
    UniqueKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return false;
    wchar_t buffer[64] = {};
    DWORD bytes = sizeof(buffer) - sizeof(wchar_t), type = 0;
    if (::RegQueryValueExW(key.get(), kValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                           &bytes) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    *text = buffer;
    return true;
}

// Puts the stored state in place; false when it could not be made.
bool Prepare(Stored stored, const std::wstring& text) {
    if (stored == Stored::NoKey) {
        LONG status = ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    UniqueKey key;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          key.put(), nullptr) != ERROR_SUCCESS)
        return false;
    if (stored == Stored::NoValue) {
        LONG status = ::RegDeleteValueW(key.get(), kValue);
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    return ::RegSetValueExW(key.get(), kValue, 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

struct Case {
    const char* label;
    Stored stored;
    long long offset;  // stored time = now + offset (Text only)
    const wchar_t* text;  // stored text instead of a time, when not null
    long long previous;   // expected g_llTraceLastCleanTime; -1: the stored time
    bool replaced;        // the call stores its own time
};

const Case kCases[] = {
    {"first run: no key", Stored::NoKey, 0, nullptr, 0, true},
    {"key without value", Stored::NoValue, 0, nullptr, 0, true},
    {"100 s ago", Stored::Text, -100, nullptr, -1, false},
    {"300 s ago", Stored::Text, -300, nullptr, -1, false},
    {"360 s ago", Stored::Text, -360, nullptr, -1, true},
    {"400 s ago", Stored::Text, -400, nullptr, -1, true},
    {"in the future", Stored::Text, 1000, nullptr, -1, false},
    {"not a number", Stored::Text, 0, L"12ab", 0, true},
    {"empty text", Stored::Text, 0, L"", 0, true},
};

TEST(LastCleanTime, EachStoredStateGivesItsValues) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        LastCleanLock lock;
        PrivateUserHive hive;
        ASSERT_TRUE(hive.active());
        SavedKey saved;

        const long long before = _time64(nullptr);
        const long long storedTime = before + c.offset;
        const std::wstring text = c.text ? c.text : std::to_wstring(storedTime);
        // Set right before the call and read right after: other processes' scans write it too.
        ASSERT_TRUE(Prepare(c.stored, text));
        LONG status = UpdateLastCleanTime();
        std::wstring after;
        bool present = ReadStored(&after);

        EXPECT_EQ(status, ERROR_SUCCESS);
        const long long now = g_llTraceNowTime;
        EXPECT_GE(now, before);
        EXPECT_LE(now, before + 5);
        const long long previous = c.previous < 0 ? storedTime : c.previous;
        EXPECT_EQ(g_llTraceLastCleanTime, previous);
        EXPECT_DOUBLE_EQ(g_dTraceHoursSinceLastClean, (now - previous) / 3600.0);
        ASSERT_TRUE(present) << "the key and value exist after the call";
        EXPECT_EQ(after, c.replaced ? std::to_wstring(now) : text);
    }
}

TEST(LastCleanTime, HoursOfARecentAndAFutureStart) {
    LastCleanLock lock;
    PrivateUserHive hive;
    ASSERT_TRUE(hive.active());
    SavedKey saved;
    const long long now = _time64(nullptr);
    ASSERT_TRUE(Prepare(Stored::Text, std::to_wstring(now - 100)));
    UpdateLastCleanTime();
    EXPECT_NEAR(g_dTraceHoursSinceLastClean, 100 / 3600.0, 5 / 3600.0);
    EXPECT_LT(g_dTraceHoursSinceLastClean, 0.1) << "the file atom's recent-run threshold";

    ASSERT_TRUE(Prepare(Stored::Text, std::to_wstring(now + 1000)));
    UpdateLastCleanTime();
    EXPECT_LT(g_dTraceHoursSinceLastClean, 0.0);
}

TEST(LastCleanTime, ScanUpdatesIt) {
    LastCleanLock lock;
    PrivateUserHive hive;
    ASSERT_TRUE(hive.active());
    SavedKey saved;
    RecordingHost host;
    RecordingReports reports;
    Manager mgr;
    const long long before = _time64(nullptr);
    ASSERT_TRUE(Prepare(Stored::Text, std::to_wstring(before - 4000)));
    ASSERT_TRUE(RunScan(mgr, host));
    EXPECT_EQ(g_llTraceLastCleanTime, before - 4000);
    std::wstring after;
    ASSERT_TRUE(ReadStored(&after));
    EXPECT_EQ(after, std::to_wstring(g_llTraceNowTime));
}

}  // namespace
