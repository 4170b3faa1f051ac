// TraceItemStore.cpp: the item store's locks.
#include "TraceMgr/TraceItemStore.h"

TraceItemStore::TraceItemStore() {
    InitializeCriticalSection(&m_csTrace);
    InitializeCriticalSection(&m_csScanStat);
}

TraceItemStore::~TraceItemStore() {
    DeleteCriticalSection(&m_csScanStat);
    DeleteCriticalSection(&m_csTrace);
}
