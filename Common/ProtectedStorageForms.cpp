// ProtectedStorageForms.cpp: CleanProtectedStorageForms (see ProtectedStorageForms.h).
#include "Common/ProtectedStorageForms.h"

#include <new>
#include <string>

#include "Common/KeyDaclRecord.h"
#include "Common/SecurityUtils.h"
#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"

namespace {

const wchar_t kStoreKey[] = L"Software\\Microsoft\\Protected Storage System Provider\\";
const wchar_t kDataKey[] = L"\\Data";
const wchar_t kFormsKey[] = L"\\e161255a-37c3-11d2-bcaa-00c04fd929db";
const wchar_t kUserRoot[] = L"HKEY_CURRENT_USER\\";

struct StoreKeys {
    std::wstring store;  // K
    std::wstring data;   // K\Data
    std::wstring forms;  // K\Data\<form-data key>
};

BOOL MakeStoreKeys(StoreKeys* keys) {
    wchar_t sid[261];
    if (!GetCurrentUserSidString(sid)) return FALSE;
    try {
        keys->store = std::wstring(kStoreKey) + sid;
        keys->data = keys->store + kDataKey;
        keys->forms = keys->data + kFormsKey;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

BOOL FormsKeyExists(const std::wstring& forms) {
    auto isKeyExist = WyCommonLib::WyIsKeyExistFn();
    if (!isKeyExist) return FALSE;
    try {
        BOOL win64 = FALSE;
        return isKeyExist((kUserRoot + forms).c_str(), &win64) ? TRUE : FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

void DeleteFormsKey(const std::wstring& forms) {
    if (auto delSubKey = WyCommonLib::WyDelSubKeyFn()) delSubKey(HKEY_CURRENT_USER, forms.c_str());
}

// Opens the store to the user, looks or deletes, and puts every replaced DACL back.
void WorkOnOpenedStore(const StoreKeys& keys, PSID user, BOOL scanOnly, BOOL* exists) {
    SECURITY_DESCRIPTOR allAccess;
    PACL acl = nullptr;
    if (!BuildAllAccessDescriptor(user, &allAccess, &acl)) return;
    UniqueHeapBlock aclBlock(acl);
    CKeyDaclRecord record;  // restores on every way out of this function
    SetKeySecurityTree(HKEY_CURRENT_USER, keys.store.c_str(), &allAccess, FALSE, &record);
    SetKeySecurityTree(HKEY_CURRENT_USER, keys.data.c_str(), &allAccess, FALSE, &record);
    SetKeySecurityTree(HKEY_CURRENT_USER, keys.forms.c_str(), &allAccess, TRUE, &record);
    if (scanOnly) *exists = FormsKeyExists(keys.forms);
    else DeleteFormsKey(keys.forms);
    record.RestoreAll();
}

}  // namespace

BOOL CleanProtectedStorageForms(BOOL scanOnly, BOOL* exists) {
    if (exists) *exists = FALSE;
    if (!IsWin2000OrLater() && !IsWinNT4OrEarlier()) return TRUE;
    PSID sid = nullptr;
    if (!GetCurrentUserSid(&sid)) return FALSE;
    UniqueHeapBlock user(sid);
    StoreKeys keys;
    if (!MakeStoreKeys(&keys)) return FALSE;
    PSECURITY_DESCRIPTOR saved = nullptr;
    // The store's own key must be readable by its owner; without it there is no store.
    if (!GetUserKeySecurity(keys.store.c_str(), &saved)) return FALSE;
    UniqueHeapBlock savedBlock(saved);
    BOOL found = FALSE;
    WorkOnOpenedStore(keys, user.get(), scanOnly, &found);
    if (exists) *exists = found;
    return TRUE;
}
