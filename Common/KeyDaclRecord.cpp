// KeyDaclRecord.cpp: CKeyDaclRecord (see KeyDaclRecord.h).
#include "Common/KeyDaclRecord.h"

#include <new>

#include "Common/SecurityUtils.h"

BOOL CKeyDaclRecord::Save(UniqueKey key) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!key || !GetKeyDacl(key.get(), &descriptor)) return FALSE;
    Entry entry{std::move(key), UniqueHeapBlock(descriptor)};
    try {
        m_vecEntry.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CKeyDaclRecord::RestoreAll() {
    BOOL all = TRUE;
    while (!m_vecEntry.empty()) {
        Entry& entry = m_vecEntry.back();
        const LONG rc = ::RegSetKeySecurity(entry.key.get(), DACL_SECURITY_INFORMATION,
                                            entry.descriptor.get());
        if (rc != ERROR_SUCCESS && rc != ERROR_KEY_DELETED) all = FALSE;
        m_vecEntry.pop_back();
    }
    return all;
}
