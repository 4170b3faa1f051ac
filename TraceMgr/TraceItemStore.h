// TraceItemStore.h: per-item traces of the last scan and their scan totals, with their locks.
// Lock order where both are held: m_csTrace, then m_csScanStat.
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "WyTraceClear.h"

class TraceItemStore {
public:
    TraceItemStore();
    ~TraceItemStore();
    TraceItemStore(const TraceItemStore&) = delete;
    TraceItemStore& operator=(const TraceItemStore&) = delete;

    std::map<std::wstring, std::vector<CTraceDataPtr>> m_mapTrace;
    std::map<std::wstring, TraceStatMap> m_mapScanStat;
    CRITICAL_SECTION m_csTrace;     // guards m_mapTrace and the traces' flags
    CRITICAL_SECTION m_csScanStat;  // guards m_mapScanStat
};
