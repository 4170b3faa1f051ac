// ItemPresence.h: CItemPresence, the engine's answer whether an item's program is on this
// machine (ITraceItemPresence). An engine without that interface knows no detection: every
// item is there.
#pragma once

#include <string>

#include "WyTraceClear.h"

class CItemPresence {
public:
    explicit CItemPresence(ITraceItemMgr* mgr);
    ~CItemPresence();
    CItemPresence(const CItemPresence&) = delete;
    CItemPresence& operator=(const CItemPresence&) = delete;

    // Not while a pass runs.
    bool IsPresent(const std::wstring& item) const;

private:
    ITraceItemPresence* m_pPresence;  // one reference owned; null without the interface
};
