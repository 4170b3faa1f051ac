// ItemPresence.cpp: CItemPresence.
#include "ItemPresence.h"

CItemPresence::CItemPresence(ITraceItemMgr* mgr) : m_pPresence(nullptr) {
    if (mgr &&
        mgr->QueryInterface(IID_ITraceItemPresence, reinterpret_cast<void**>(&m_pPresence)) != S_OK)
        m_pPresence = nullptr;
}

CItemPresence::~CItemPresence() {
    if (m_pPresence) m_pPresence->Release();
}

bool CItemPresence::IsPresent(const std::wstring& item) const {
    BOOL present = TRUE;
    if (!m_pPresence || !m_pPresence->IsItemPresent(item, &present)) return true;
    return present != FALSE;
}
