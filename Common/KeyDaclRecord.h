// KeyDaclRecord.h: CKeyDaclRecord, the DACLs of registry keys as they were before a change, kept
// with a handle of each key so that they can be put back.
//
// Contract: Save keeps the key's current DACL (the handle needs READ_CONTROL and WRITE_DAC);
// RestoreAll puts every kept DACL back, the last saved first (children after their parents are
// saved, so the deepest keys come back first), on the keys that still exist; a deleted key is
// passed over. The destructor restores what RestoreAll has not. Nothing throws.
#pragma once

#include <windows.h>

#include <vector>

#include "UniqueHandle.h"

class CKeyDaclRecord {
public:
    CKeyDaclRecord() = default;
    ~CKeyDaclRecord() { RestoreAll(); }
    CKeyDaclRecord(const CKeyDaclRecord&) = delete;
    CKeyDaclRecord& operator=(const CKeyDaclRecord&) = delete;

    // Keeps key's DACL; takes ownership of key. FALSE (key closed) when it cannot be read.
    BOOL Save(UniqueKey key);
    // Puts every kept DACL back; TRUE when every key that still exists took its DACL.
    BOOL RestoreAll();

private:
    struct Entry {
        UniqueKey key;
        UniqueHeapBlock descriptor;  // self-relative, DACL only
    };
    std::vector<Entry> m_vecEntry;
};
