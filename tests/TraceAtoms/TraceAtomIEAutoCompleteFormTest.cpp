// TraceAtomIEAutoCompleteFormTest.cpp: the saved-form atom and the Protected Storage routine on a
// store made in the test's private HKEY_CURRENT_USER, its keys locked to the system as Windows
// keeps them (owner rights still let the user read and change their DACLs), with a link key inside
// the form data that points at a victim key outside the store, or a link key standing in for
// the store's key or Data.
#include <windows.h>

#include <gtest/gtest.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "Common/ProtectedStorageForms.h"
#include "Common/SecurityUtils.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "TraceAtoms/TraceAtomIEAutoCompleteForm.h"
#include "WyTraceVocabulary.h"
#include "support/PredefKeyOverride.h"
#include "support/RegistryTestKit.h"
#include "support/TestDoubles.h"

using namespace WyTest;

namespace {

// Runs the saved-form atom and CleanProtectedStorageForms against a registry store built under an
// overridden HKEY_CURRENT_USER. SetUp only computes the paths; MakeLockedStore creates the keys,
// plants the link, swaps in the system-only DACLs and records them as SDDL text. After a scan or
// clean the tests compare DaclsNow with that recording by index, so both lists must keep the same
// order, with the victim last. TearDown has to open the keys again before the tree can be deleted.
typedef LONG(NTAPI* NtQueryKeyFn)(HANDLE, int, void*, ULONG, ULONG*);
// The NtQueryKey information class that returns a byte count followed by the key's name, the
// layout KernelName unpacks.
const int kKeyNameInformation = 3;

std::wstring StoreRoot() { return L"Software\\Microsoft\\Protected Storage System Provider"; }

std::wstring UserSidText() {
    wchar_t sid[261] = {};
    GetCurrentUserSidString(sid);
    return sid;
}

// The key's DACL in SDDL, read through the owner's READ_CONTROL; "gone" when it cannot be opened.
std::wstring DaclText(const std::wstring& subKey) {
    UniqueKey key;
    // REG_OPTION_OPEN_LINK opens a link key itself. Without it the DACL of the link's target would
    // be reported under the link's path.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), REG_OPTION_OPEN_LINK, READ_CONTROL,
                      key.put()) != ERROR_SUCCESS)
        return L"gone";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The failure words are ordinary results, so a list comparison shows which key failed and at
    // which step.
    if (!GetKeyDacl(key.get(), &descriptor)) return L"unreadable";
    UniqueHeapBlock held(descriptor);
    wchar_t* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text,
                                                              nullptr))
        return L"unconvertible";
    // The text was allocated by the conversion call and must go back through LocalFree, so it is
    // copied first.
    std::wstring result = text;
    LocalFree(text);
    return result;
}

// The kernel's name of an open key, as a link's target must be written.
std::wstring KernelName(HKEY key) {
    // ntdll.dll is mapped into every Windows process, so GetModuleHandleW is enough and no library
    // reference has to be released.
    auto query = reinterpret_cast<NtQueryKeyFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
    std::vector<BYTE> buffer(4096);
    ULONG size = 0;
    // Any status but 0, a name too long for the buffer included, gives an empty string, which
    // MakeVictimLink asserts against.
    if (!query || query(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                        &size) != 0)
        return std::wstring();
    // The count is in bytes and the name has no terminator: a name of 10 characters gives 20, and
    // 20 / 2 = 10 characters are copied from just behind the ULONG.
    const ULONG bytes = *reinterpret_cast<ULONG*>(buffer.data());
    return std::wstring(reinterpret_cast<wchar_t*>(buffer.data() + sizeof(ULONG)),
                        bytes / sizeof(wchar_t));
}

// The descriptor only points at acl, so acl must live until the call returns.
// DACL_SECURITY_INFORMATION limits the change to the DACL: the owner stays the user, which is what
// later lets DaclText and TearDown in. A null acl would grant everyone full access instead of
// none.
bool SetDacl(HKEY key, PACL acl) {
    SECURITY_DESCRIPTOR descriptor;
    return InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
           RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
}

// A DACL that lets only LocalSystem in.
struct SystemOnlyAcl {
    // The member initialisers run before this body, so the zeroed bytes are in place when the list
    // is written into them.
    SystemOnlyAcl() {
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system);
        InitializeAcl(reinterpret_cast<PACL>(bytes), sizeof(bytes), ACL_REVISION);
        AddAccessAllowedAce(reinterpret_cast<PACL>(bytes), ACL_REVISION, KEY_ALL_ACCESS, system);
    }
    ~SystemOnlyAcl() { FreeSid(system); }
    PACL acl() { return reinterpret_cast<PACL>(bytes); }
    PSID system = nullptr;
    // An ACL must be DWORD-aligned. The list needs 8 bytes for its header, 8 for the entry's
    // header and mask and 12 for a SID with one sub-authority, 28 in all, so 128 leaves room.
    alignas(DWORD) BYTE bytes[128] = {};
};

class FormsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_override.active());
        const std::wstring store = StoreRoot() + L"\\" + UserSidText();
        // Parents come before children: MakeLockedStore creates the keys in this order, and the
        // tests address them by index (0 the store's key, 1 Data, 2 the form data, 3 the entry).
        m_vecLocked = {store, store + L"\\Data",
                       store + L"\\Data\\e161255a-37c3-11d2-bcaa-00c04fd929db"};
        m_vecLocked.push_back(m_vecLocked.back() + L"\\entries");
        // The link sits beside the entry, inside the key a clean deletes. It is not in
        // m_vecLocked, so its own DACL is neither changed nor compared.
        m_strLink = m_vecLocked[2] + L"\\linked";
    }
    void TearDown() override {
        // Open the store to the user again so that it can be removed with the private hive.
        PSID user = nullptr;
        SECURITY_DESCRIPTOR open;
        PACL acl = nullptr;
        if (GetCurrentUserSid(&user) && BuildAllAccessDescriptor(user, &open, &acl)) {
            // Results are ignored because a clean may already have removed some of these keys, and
            // NoStoreGivesNoTrace never creates them.
            for (const std::wstring& key : m_vecLocked)
                SetKeySecurityTree(HKEY_CURRENT_USER, key.c_str(), &open, FALSE);
        }
        if (acl) HeapFree(GetProcessHeap(), 0, acl);
        if (user) HeapFree(GetProcessHeap(), 0, user);
        if (auto del = WyCommonLib::WyDelSubKeyFn()) del(HKEY_CURRENT_USER, StoreRoot().c_str());
    }

    // The store with one entry, a link to the victim inside the form data, all locked.
    void MakeLockedStore() {
        // These handles are opened with full access before the lock. Windows checks access at open
        // time, so they can still set DACLs afterwards.
        std::vector<UniqueKey> keys;
        for (const std::wstring& path : m_vecLocked) {
            keys.emplace_back();
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                                     0, KEY_ALL_ACCESS, nullptr,
                                                     keys.back().put(), nullptr));
        }
        const DWORD one = 1;
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(keys.back().get(), L"form", 0, REG_DWORD,
                                                reinterpret_cast<const BYTE*>(&one), sizeof(one)));
        // The link has to be made before the lock, since creating a sub-key needs access to the
        // form data's key.
        MakeVictimLink();
        SystemOnlyAcl locked;
        // Counts down without letting the unsigned index wrap: four keys give 3, 2, 1, 0, children
        // before parents.
        for (size_t i = keys.size(); i-- > 0;) ASSERT_TRUE(SetDacl(keys[i].get(), locked.acl()));
        UniqueKey probe;
        // Proves that the lock holds for an ordinary open. Otherwise the tests could pass without
        // the atom ever meeting a locked key.
        ASSERT_EQ(ERROR_ACCESS_DENIED, RegOpenKeyExW(HKEY_CURRENT_USER, m_vecLocked[2].c_str(), 0,
                                                     KEY_READ, probe.put()));
        // Recorded after locking, so the tests expect the locked DACLs back, not the ones the keys
        // were created with.
        for (const std::wstring& path : m_vecLocked) m_vecDaclBefore.push_back(DaclText(path));
        m_vecDaclBefore.push_back(DaclText(kVictim));
    }

    void MakeVictimLink() {
        UniqueKey victim, link;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kVictim, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, victim.put(), nullptr));
        // Six bytes are two characters and the terminator at 2 bytes each.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(victim.get(), L"keep", 0, REG_SZ,
                                                reinterpret_cast<const BYTE*>(L"me"), 6));
        // A sub-key makes a recursive delete that follows the link visible, even if it fails on
        // the victim key itself.
        UniqueKey child;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(victim.get(), L"child", 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, child.put(), nullptr));
        const std::wstring target = KernelName(victim.get());
        ASSERT_FALSE(target.empty());
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExW(HKEY_CURRENT_USER, m_strLink.c_str(), 0, nullptr,
                                  REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK,
                                  nullptr, link.put(), nullptr));
        // The data of a link is the kernel path without a terminator, hence size() * 2 bytes and
        // not one character more.
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExW(link.get(), L"SymbolicLinkValue", 0, REG_LINK,
                                 reinterpret_cast<const BYTE*>(target.c_str()),
                                 static_cast<DWORD>(target.size() * sizeof(wchar_t))));
    }

    std::vector<std::wstring> DaclsNow() {
        std::vector<std::wstring> now;
        for (const std::wstring& path : m_vecLocked) now.push_back(DaclText(path));
        now.push_back(DaclText(kVictim));
        return now;
    }

    void ExpectVictimUntouched() {
        UniqueKey victim, child;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegOpenKeyExW(HKEY_CURRENT_USER, kVictim, 0, KEY_READ, victim.put()));
        // Null output pointers make this a test for the value's presence; its data is not
        // compared.
        EXPECT_EQ(ERROR_SUCCESS,
                  RegQueryValueExW(victim.get(), L"keep", nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(victim.get(), L"child", 0, KEY_READ, child.put()));
    }

    static constexpr const wchar_t* kVictim = L"Software\\WyFormsVictim";
    // Declared ahead of the other instance members, so it is constructed first and destroyed last:
    // the atom and the recorders live entirely under the private hive.
    WyTest::CPredefKeyOverride m_override{HKEY_CURRENT_USER};
    std::vector<std::wstring> m_vecLocked;  // the store's key, Data, the form data, one entry
    std::wstring m_strLink;
    std::vector<std::wstring> m_vecDaclBefore;  // of m_vecLocked, then the victim
    CTraceAtomIEAutoCompleteForm m_atom;
    RecordingCallBack m_callBack;
    RecordingHistory m_history;
};

}  // namespace

TEST_F(FormsStoreTest, ScanFindsTheFormDataAndLeavesEveryDaclAsItWas) {
    MakeLockedStore();
    m_atom.m_pCallBack = &m_callBack;

    EXPECT_TRUE(m_atom.Scan());

    ASSERT_EQ(1u, m_atom.m_vecTrace.size());
    const CTraceData& trace = *m_atom.m_vecTrace[0];
    EXPECT_EQ(TRACE_IEAUTOCOMPLETE, trace.m_nType);
    EXPECT_EQ(L"true", trace.m_mapString.at(TraceField::kExist));
    EXPECT_EQ(1u, trace.m_mapNumber.at(TraceField::kTraceCount));
    // The locked DACLs must read the same after the scan, whatever the scan had to change on its
    // way to the form data.
    EXPECT_EQ(m_vecDaclBefore, DaclsNow());
    ExpectVictimUntouched();
}

TEST_F(FormsStoreTest, CleanRemovesTheFormDataAndPutsTheStoreKeysDaclsBack) {
    MakeLockedStore();
    m_atom.m_pCallBack = &m_callBack;
    ASSERT_TRUE(m_atom.Scan());
    ASSERT_EQ(1u, m_atom.m_vecTrace.size());

    EXPECT_TRUE(m_atom.Clean({{TraceField::kTraceCount, 1}}));

    const std::vector<std::wstring> now = DaclsNow();
    EXPECT_EQ(m_vecDaclBefore[0], now[0]);  // the store's key
    EXPECT_EQ(m_vecDaclBefore[1], now[1]);  // Data
    // The form data's key and its entry are deleted, so DaclText can no longer open them; only
    // their two parents have a DACL to restore.
    EXPECT_EQ(L"gone", now[2]);
    EXPECT_EQ(L"gone", now[3]);
    EXPECT_EQ(m_vecDaclBefore[4], now[4]);  // the link's target
    ExpectVictimUntouched();
    EXPECT_TRUE(m_atom.m_vecTrace[0]->m_bCleaned);
    // The total passed in was 1 and one trace was cleaned, so 0 remains.
    EXPECT_EQ(0u, m_atom.m_mapStat[TraceField::kTraceCount]);
    ASSERT_EQ(1u, m_history.m_vecRows.size());
    EXPECT_EQ("IEAutoCompleteForm", m_history.m_vecRows[0].type);
    EXPECT_EQ(L"true", m_history.m_vecRows[0].path);
}

TEST_F(FormsStoreTest, NoStoreGivesNoTrace) {
    m_atom.m_pCallBack = &m_callBack;
    m_atom.Scan();
    EXPECT_TRUE(m_atom.m_vecTrace.empty());
    // Starts as TRUE so that the check below passes only if the routine writes FALSE itself.
    BOOL exists = TRUE;
    CleanProtectedStorageForms(TRUE, &exists);
    EXPECT_FALSE(exists);
}

// A link key in the place of the store's key or of Data leads to a victim tree shaped like the
// store: neither the scan nor the clean may find, delete or re-permission anything there.
TEST_F(FormsStoreTest, ALinkForTheStoresKeyOrDataLeavesTheTreeItLeadsTo) {
    const std::wstring forms = L"e161255a-37c3-11d2-bcaa-00c04fd929db";
    // The victim is shaped to match the place the link takes. Standing in for the store's key, it
    // needs Data and then the forms key below it; standing in for Data, it holds the forms key
    // directly. Code that followed the link would therefore find a complete store.
    const struct {
        const char* what;
        std::wstring above;        // the real key the link is made in; all below HKCU
        std::wstring link;
        std::wstring victimForms;  // the victim's forms-like key
    } cases[] = {
        {"the store's key", StoreRoot(), m_vecLocked[0],
         std::wstring(kVictim) + L"\\Data\\" + forms},
        {"Data", m_vecLocked[0], m_vecLocked[1], std::wstring(kVictim) + L"\\" + forms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring entries = c.victimForms + L"\\entries";
        ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, entries, L"form", L"kept"));
        ASSERT_TRUE(RegTest::CreateKey(HKEY_CURRENT_USER, c.above));
        ASSERT_TRUE(RegTest::CreateLinkKey(HKEY_CURRENT_USER, c.link,
                                           RegTest::KernelPathOfUserKey(kVictim)));
        const std::vector<std::wstring> victimKeys = {kVictim, c.victimForms, entries};
        std::vector<std::wstring> before;
        for (const std::wstring& key : victimKeys) before.push_back(DaclText(key));

        BOOL exists = TRUE;
        EXPECT_TRUE(CleanProtectedStorageForms(TRUE, &exists));
        EXPECT_FALSE(exists);
        CleanProtectedStorageForms(FALSE, &exists);

        EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, entries, L"form"));
        std::vector<std::wstring> after;
        for (const std::wstring& key : victimKeys) after.push_back(DaclText(key));
        EXPECT_EQ(before, after);
        // Removes the link and not its target. The next case needs this path free, because it
        // creates a real store key where the first case had its link.
        EXPECT_TRUE(RegTest::DeleteLinkKey(HKEY_CURRENT_USER, c.link));
        RegDeleteTreeW(HKEY_CURRENT_USER, kVictim);
    }
}
