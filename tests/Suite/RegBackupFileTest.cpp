// RegBackupFileTest.cpp: the backup of the last registry clean kept by the register module, and
// restoring it: every value type in both views, values written since left alone, missing keys
// created again, a cut-short backup giving its whole records, a clean without registry values
// keeping the previous backup, names holding a NUL or of the longest length kept whole, and no
// value read or written through a link key. The user's application data folder and HKCU are private
// to this process, so no other test's clean can touch the backup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/WyCommonlib/WyCommon.h"
#include "IWyRegisterModule.h"
#include "RegistryValue.h"
#include "TraceMgr/TraceItemMgr.h"
#include "WyTraceVocabulary.h"
#include "support/ManagerHolder.h"
#include "support/RegistryTestKit.h"
#include "support/PredefKeyOverride.h"
#include "UniqueHandle.h"

namespace {

struct Value {
    HKEY root;
    std::wstring subKey;  // below root
    std::wstring path;    // with its root name
    std::wstring name;
    DWORD view;
    DWORD type;
    std::vector<BYTE> data;
};

std::vector<BYTE> Bytes(const void* data, size_t size) {
    const BYTE* p = static_cast<const BYTE*>(data);
    return std::vector<BYTE>(p, p + size);
}

bool Write(const Value& v) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(v.root, v.subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE | v.view, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExW(key, v.name.c_str(), 0, v.type, v.data.data(),
                             static_cast<DWORD>(v.data.size()));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// The value as stored now, or type REG_NONE with no data when it is missing.
Value Read(const Value& v) {
    Value now = v;
    now.type = REG_NONE;
    now.data.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(v.root, v.subKey.c_str(), 0, KEY_QUERY_VALUE | v.view, &key) != ERROR_SUCCESS)
        return now;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, v.name.c_str(), nullptr, &now.type, nullptr, &bytes) == ERROR_SUCCESS) {
        now.data.resize(bytes);
        RegQueryValueExW(key, v.name.c_str(), nullptr, &now.type, now.data.data(), &bytes);
    }
    RegCloseKey(key);
    return now;
}

class RegBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_user.active());
        ASSERT_TRUE(m_user.SetString(
            L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
            L"AppData", m_appData.path()));
        auto path = WyCommonLib::WyRegBackupPathFn();
        ASSERT_TRUE(path && path(&m_backupPath));
        ASSERT_EQ(0u, m_backupPath.find(m_appData.path())) << WyTest::ToUtf8(m_backupPath);
        ASSERT_EQ(S_OK, WyCommonLib::WyRegisterGetModuleFn()(&m_module));
    }
    void TearDown() override {
        if (m_module) {
            m_module->OnCleanPrepared();  // closes this test's backup
            m_module->Release();
        }
    }

    // What the engine does for each value of a clean: announce it, then delete it.
    void CleanValues(const std::vector<Value>& values) {
        m_module->OnCleanPrepared();
        for (const Value& v : values) {
            m_module->NotifyRegValueClean(v.path.c_str(), v.name.c_str(), v.view);
            HKEY key = nullptr;
            ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(v.root, v.subKey.c_str(), 0,
                                                   KEY_SET_VALUE | v.view, &key));
            EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(key, v.name.c_str()));
            RegCloseKey(key);
        }
    }
    std::vector<WyRegBackupEntry> List() {
        std::vector<WyRegBackupEntry> entries;
        EXPECT_TRUE(WyCommonLib::WyRegBackupListFn()(&entries));
        return entries;
    }

    WyTest::TempDir m_appData{L"appdata"};
    WyTest::CPredefKeyOverride m_user{HKEY_CURRENT_USER};
    RegTest::ViewScratchKey m_native{L"backup", KEY_WOW64_64KEY};
    std::wstring m_backupPath;
    IWyRegisterModule* m_module = nullptr;
};

std::vector<Value> EveryType(const std::wstring& userKey, const RegTest::ViewScratchKey& native) {
    const wchar_t text[] = L"C:\\caf\u00e9.txt";
    const wchar_t multi[] = L"a\0bc\0";
    const DWORD number = 0x12345678;
    const ULONGLONG wide = 0x1122334455667788ull;
    const BYTE binary[] = {0, 1, 2, 0xFF};
    const std::wstring user = L"HKEY_CURRENT_USER\\" + userKey;
    return {
        {HKEY_CURRENT_USER, userKey, user, L"", 0, REG_SZ, Bytes(text, sizeof(text))},
        {HKEY_CURRENT_USER, userKey, user, L"Expand", 0, REG_EXPAND_SZ, Bytes(text, sizeof(text))},
        {HKEY_CURRENT_USER, userKey, user, L"Multi", 0, REG_MULTI_SZ, Bytes(multi, sizeof(multi))},
        {HKEY_CURRENT_USER, userKey, user, L"Dword", 0, REG_DWORD, Bytes(&number, 4)},
        {HKEY_CURRENT_USER, userKey, user, L"Qword", 0, REG_QWORD, Bytes(&wide, 8)},
        {HKEY_CURRENT_USER, userKey + L"\\Deep", user + L"\\Deep", L"Binary", 0, REG_BINARY,
         Bytes(binary, sizeof(binary))},
        {HKEY_CURRENT_USER, userKey, user, L"Empty", 0, REG_BINARY, {}},
        {HKEY_LOCAL_MACHINE, native.subKey(), native.fullPath(), L"Native", KEY_WOW64_64KEY,
         REG_SZ, Bytes(text, sizeof(text))},
        {HKEY_LOCAL_MACHINE, native.subKey(), native.fullPath(), L"NativeDword", KEY_WOW64_64KEY,
         REG_DWORD, Bytes(&number, 4)},
    };
}

TEST_F(RegBackupTest, EveryTypeInBothViewsComesBackAndValuesWrittenSinceStay) {
    const std::wstring userKey = L"Software\\" + WyTest::UniqueName(L"backup");
    const std::vector<Value> values = EveryType(userKey, m_native);
    for (const Value& v : values) ASSERT_TRUE(Write(v)) << WyTest::ToUtf8(v.name);
    CleanValues(values);
    // The user removed the key as well, and wrote one value again since.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, (userKey + L"\\Deep").c_str()));
    Value since = values[3];
    since.data = Bytes("\x01\0\0\0", 4);
    ASSERT_TRUE(Write(since));

    const std::vector<WyRegBackupEntry> entries = List();
    ASSERT_EQ(values.size(), entries.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].path, entries[i].strPath);
        EXPECT_EQ(values[i].name, entries[i].strName);
        EXPECT_EQ(values[i].view, entries[i].dwView);
        EXPECT_EQ(values[i].type, entries[i].dwType);
        EXPECT_EQ(values[i].data, entries[i].vecData);
        DWORD error = 0;
        EXPECT_EQ(i == 3 ? kWyRegPresentNow : kWyRegRestored,
                  WyCommonLib::WyRegBackupRestoreFn()(&entries[i], &error))
            << WyTest::ToUtf8(values[i].name);
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const Value now = Read(values[i]);
        EXPECT_EQ(values[i].type, now.type) << WyTest::ToUtf8(values[i].name);
        EXPECT_EQ(i == 3 ? since.data : values[i].data, now.data) << WyTest::ToUtf8(values[i].name);
    }
    // Restored in its own view only: the redirected twin of the key holds nothing.
    EXPECT_FALSE(RegTest::ValueExists(HKEY_LOCAL_MACHINE, m_native.subKey(), L"Native",
                                      KEY_WOW64_32KEY));
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, m_native.subKey().c_str(), KEY_WOW64_32KEY, 0);
}

TEST_F(RegBackupTest, ACutShortBackupGivesItsWholeRecords) {
    const std::wstring userKey = L"Software\\" + WyTest::UniqueName(L"cut");
    const std::vector<Value> values = EveryType(userKey, m_native);
    for (const Value& v : values) ASSERT_TRUE(Write(v));
    CleanValues(values);
    m_module->OnCleanPrepared();  // closes the file
    std::string bytes;
    ASSERT_TRUE(WyTest::ReadFileBytes(m_backupPath, &bytes));
    ASSERT_TRUE(WyTest::WriteFileBytes(m_backupPath, bytes.substr(0, bytes.size() - 3)));
    const std::vector<WyRegBackupEntry> entries = List();
    ASSERT_EQ(values.size() - 1, entries.size());
    for (const WyRegBackupEntry& entry : entries)
        EXPECT_EQ(kWyRegRestored, WyCommonLib::WyRegBackupRestoreFn()(&entry, nullptr));
    EXPECT_EQ(values[values.size() - 2].data, Read(values[values.size() - 2]).data);
    EXPECT_EQ(REG_NONE, Read(values.back()).type);
}

TEST_F(RegBackupTest, ACleanWithoutRegistryValuesKeepsTheLastBackup) {
    const std::wstring userKey = L"Software\\" + WyTest::UniqueName(L"keep");
    const Value v{HKEY_CURRENT_USER, userKey, L"HKEY_CURRENT_USER\\" + userKey, L"V", 0, REG_SZ,
                  Bytes(L"x", 4)};
    ASSERT_TRUE(Write(v));
    CleanValues({v});
    ASSERT_EQ(1u, List().size());
    m_module->OnCleanPrepared();  // a clean of files only
    m_module->OnCleanPrepared();
    m_module->NotifyRegValueClean(v.path.c_str(), L"NoSuchValue", 0);  // nothing to back up
    ASSERT_EQ(1u, List().size());
    EXPECT_EQ(L"V", List()[0].strName);

    const Value w{HKEY_CURRENT_USER, userKey, v.path, L"W", 0, REG_SZ, Bytes(L"y", 4)};
    ASSERT_TRUE(Write(w));
    CleanValues({w});
    ASSERT_EQ(1u, List().size());
    EXPECT_EQ(L"W", List()[0].strName);  // the next registry clean starts afresh
}

}  // namespace

namespace {

TEST_F(RegBackupTest, TheManagerPassesEachValuesViewToTheBackup) {
    RegTest::ViewScratchKey twin(m_native, KEY_WOW64_32KEY);
    ASSERT_TRUE(RegTest::SetString(HKEY_LOCAL_MACHINE, m_native.subKey(), L"V", L"native",
                                   KEY_WOW64_64KEY));
    ASSERT_TRUE(RegTest::SetString(HKEY_LOCAL_MACHINE, m_native.subKey(), L"V", L"redirected",
                                   KEY_WOW64_32KEY));
    ManagerHolder<> mgr;
    m_module->OnCleanPrepared();
    for (int view : {1, 0}) {
        CTraceDataPtr trace(new CTraceData);
        trace->m_nType = 2;
        trace->m_mapString[TraceField::kRegPath] = m_native.fullPath();
        trace->m_mapString[TraceField::kRegValue] = L"V";
        trace->m_mapNumber[TraceField::kRegCount] = 1;
        trace->m_mapNumber[TraceField::kX64Native] = view;
        mgr.callBack()->OnCleanTraceData(trace);
    }
    mgr.Release();
    const std::vector<WyRegBackupEntry> entries = List();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(static_cast<DWORD>(KEY_WOW64_64KEY), entries[0].dwView);
    EXPECT_EQ(std::wstring(L"native"), reinterpret_cast<const wchar_t*>(entries[0].vecData.data()));
    EXPECT_EQ(0u, entries[1].dwView);
    EXPECT_EQ(std::wstring(L"redirected"),
              reinterpret_cast<const wchar_t*>(entries[1].vecData.data()));
}

}  // namespace

namespace {

std::wstring TextOf(const std::vector<BYTE>& data) {
    return std::wstring(reinterpret_cast<const wchar_t*>(data.data()),
                        data.size() / sizeof(wchar_t));
}

// The kernel's name of an open key: HKCU is this test's private key, not the user's.
std::wstring KernelName(HKEY key) {
    std::wstring name;
    WyRegistryValue::KernelName(key, &name);
    return name;
}

bool SetCounted(HKEY key, const std::wstring& name, const std::wstring& text) {
    return WyRegistryValue::Set(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                                static_cast<DWORD>(text.size() * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

// The engine hands the module each name whole; the backup keeps it whole, and a restore writes
// it back as itself: never as "Plain", which the user removed meanwhile and which stays gone.
TEST_F(RegBackupTest, ANameHoldingANulOrOfTheLongestLengthComesBackAsItself) {
    WyTest::ScratchKey key(L"backupnames");
    const std::wstring names[] = {std::wstring(L"Plain\0Hidden", 12), std::wstring(16383, L'M')};
    ASSERT_TRUE(SetCounted(key.key(), L"Plain", L"plain"));
    for (const std::wstring& name : names) ASSERT_TRUE(SetCounted(key.key(), name, L"odd"));
    ManagerHolder<> mgr;
    m_module->OnCleanPrepared();
    for (const std::wstring& name : names) {
        CTraceDataPtr trace(new CTraceData);
        trace->m_nType = 2;
        trace->m_mapString[TraceField::kRegPath] = key.fullPath();
        trace->m_mapString[TraceField::kRegValue] = name;
        mgr.callBack()->OnCleanTraceData(trace);
        ASSERT_EQ(ERROR_SUCCESS, WyRegistryValue::Delete(key.key(), name));
    }
    mgr.Release();
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(key.key(), L"Plain"));

    const std::vector<WyRegBackupEntry> entries = List();
    ASSERT_EQ(2u, entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_TRUE(names[i] == entries[i].strName) << entries[i].strName.size();
        EXPECT_EQ(L"odd", TextOf(entries[i].vecData));
        EXPECT_EQ(kWyRegRestored, WyCommonLib::WyRegBackupRestoreFn()(&entries[i], nullptr));
        EXPECT_EQ(ERROR_SUCCESS, WyRegistryValue::Exists(key.key(), names[i])) << i;
    }
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, WyRegistryValue::Exists(key.key(), L"Plain"));
}

// A link key on a value's path leads to another key: the backup reads nothing through it, and a
// restore writes nothing through one put there since.
TEST_F(RegBackupTest, NoValueIsBackedUpOrRestoredThroughALinkKey) {
    WyTest::ScratchKey key(L"backuplinkpath");
    WyTest::ScratchKey victim(L"backupvictim");
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, victim.subKey() + L"\\Sub", L"Mru", L"v"));
    const std::wstring link = key.subKey() + L"\\Link";
    ASSERT_TRUE(
        RegTest::CreateLinkKey(HKEY_CURRENT_USER, link, KernelName(victim.key())));
    const std::wstring throughLink = L"HKEY_CURRENT_USER\\" + link + L"\\Sub";
    m_module->OnCleanPrepared();
    m_module->NotifyRegValueClean(throughLink.c_str(), L"Mru", 0);
    EXPECT_TRUE(List().empty());

    WyRegBackupEntry entry{throughLink, L"Gone", 0, REG_SZ, {'x', 0, 0, 0}};
    DWORD error = 0;
    EXPECT_EQ(kWyRegRestoreFailed, WyCommonLib::WyRegBackupRestoreFn()(&entry, &error));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), error);
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, victim.subKey() + L"\\Sub", L"Gone"));
    EXPECT_TRUE(RegTest::DeleteLinkKey(HKEY_CURRENT_USER, link));

    // The key read for one value and swapped for a link before the next value of its path.
    const std::wstring swapped = key.subKey() + L"\\Swapped";
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, swapped, L"First", L"f"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, victim.subKey() + L"\\Sub", L"Second", L"v"));
    const std::wstring path = L"HKEY_CURRENT_USER\\" + swapped;
    m_module->NotifyRegValueClean(path.c_str(), L"First", 0);
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, swapped.c_str()));
    HKEY sub = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, (victim.subKey() + L"\\Sub").c_str(),
                                           0, KEY_QUERY_VALUE, &sub));
    const UniqueKey owned(sub);
    ASSERT_TRUE(RegTest::CreateLinkKey(HKEY_CURRENT_USER, swapped, KernelName(sub)));
    m_module->NotifyRegValueClean(path.c_str(), L"Second", 0);
    const std::vector<WyRegBackupEntry> entries = List();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(L"First", entries[0].strName);
    EXPECT_TRUE(RegTest::DeleteLinkKey(HKEY_CURRENT_USER, swapped));
}

}  // namespace
