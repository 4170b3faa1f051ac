// ProtectedStorageForms.cpp: CleanProtectedStorageForms (see ProtectedStorageForms.h).
#include "Common/ProtectedStorageForms.h"

#include "Common/KeyDaclRecord.h"
#include "Common/SecurityUtils.h"
#include "RegistryLink.h"
#include "UniqueHandle.h"

namespace {

const wchar_t kStoreParent[] = L"Software\\Microsoft\\Protected Storage System Provider";
const wchar_t kDataKey[] = L"Data";
const wchar_t kFormsKey[] = L"e161255a-37c3-11d2-bcaa-00c04fd929db";

// One key of the store on the way down: parent\name opened to the user (its DACL kept in the
// record first), then opened as itself; null when it cannot be or is a link key, whose DACL
// alone was changed and is put back with the others.
UniqueKey OpenStoreKey(HKEY parent, const wchar_t* name, PSECURITY_DESCRIPTOR allAccess,
                       CKeyDaclRecord* record) {
    SetKeySecurityTree(parent, name, allAccess, FALSE, record);
    return WyRegistryLink::OpenKeyItself(parent, name, KEY_READ);
}

// Opens the store to the user, looks or deletes, and puts every replaced DACL back.
void WorkOnOpenedStore(HKEY parent, const wchar_t* sid, PSID user, BOOL scanOnly, BOOL* exists) {
    SECURITY_DESCRIPTOR allAccess;
    PACL acl = nullptr;
    if (!BuildAllAccessDescriptor(user, &allAccess, &acl)) return;
    UniqueHeapBlock aclBlock(acl);
    CKeyDaclRecord record;  // restores on every way out of this function
    UniqueKey store = OpenStoreKey(parent, sid, &allAccess, &record);
    if (!store) return;
    UniqueKey data = OpenStoreKey(store.get(), kDataKey, &allAccess, &record);
    if (!data) return;
    SetKeySecurityTree(data.get(), kFormsKey, &allAccess, TRUE, &record);
    if (scanOnly) {
        UniqueKey forms;
        *exists = WyRegistryLink::OpenAsLink(data.get(), kFormsKey, KEY_QUERY_VALUE, &forms) ==
                  ERROR_SUCCESS;
    } else {
        WyRegistryLink::DeleteTreeItself(data.get(), kFormsKey, 0);
    }
    record.RestoreAll();
}

}  // namespace

BOOL CleanProtectedStorageForms(BOOL scanOnly, BOOL* exists) {
    if (exists) *exists = FALSE;
    if (!IsWin2000OrLater() && !IsWinNT4OrEarlier()) return TRUE;
    PSID sid = nullptr;
    if (!GetCurrentUserSid(&sid)) return FALSE;
    UniqueHeapBlock user(sid);
    wchar_t sidText[261];
    if (!GetCurrentUserSidString(sidText)) return FALSE;
    // The store's own key must be there for its owner to read; without it there is no store.
    UniqueKey parent = WyRegistryLink::OpenPathItself(HKEY_CURRENT_USER, kStoreParent, 0);
    UniqueKey store;
    if (!parent ||
        WyRegistryLink::OpenAsLink(parent.get(), sidText, READ_CONTROL, &store) != ERROR_SUCCESS)
        return FALSE;
    store.Close();
    BOOL found = FALSE;
    WorkOnOpenedStore(parent.get(), sidText, user.get(), scanOnly, &found);
    if (exists) *exists = found;
    return TRUE;
}
