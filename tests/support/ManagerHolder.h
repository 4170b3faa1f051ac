// ManagerHolder.h: a manager held as a host holds it: one reference, taken at construction and
// released on every way out of a test, a failing assertion included. The final Release ends the
// worker (within the stop time-out) before the manager goes, so no test leaves one running.
#pragma once

#include <windows.h>

#include "TraceMgr/TraceItemMgr.h"

template <typename Mgr = CTraceItemMgr>
class ManagerHolder {
public:
    explicit ManagerHolder(Mgr* mgr = new Mgr) : m_mgr(mgr) { host()->AddRef(); }
    ~ManagerHolder() { Release(); }
    ManagerHolder(const ManagerHolder&) = delete;
    ManagerHolder& operator=(const ManagerHolder&) = delete;

    Mgr* operator->() const { return m_mgr; }
    Mgr* get() const { return m_mgr; }
    ITraceItemMgr* host() const { return m_mgr->AsHostInterface(); }
    ITraceMgrCallBack* callBack() const { return m_mgr->AsCallBack(); }

    // Drops the reference now and answers what Release answered; 0 once nothing is held.
    ULONG Release() {
        Mgr* mgr = m_mgr;
        m_mgr = nullptr;
        return mgr ? mgr->AsHostInterface()->Release() : 0;
    }

private:
    Mgr* m_mgr;
};
