// TraceItemStore.cpp: the item store's locks and the operations on its traces and totals.
#include "TraceMgr/TraceItemStore.h"

#include "CritSecLock.h"
#include "WyTraceVocabulary.h"

void AddStatTotals(TraceStatMap& into, const TraceStatMap& from) {
    for (const auto& entry : from) into[entry.first] += entry.second;
}

TraceItemStore::TraceItemStore() {
    ::InitializeCriticalSection(&m_csTrace);
    ::InitializeCriticalSection(&m_csScanStat);
}

TraceItemStore::~TraceItemStore() {
    m_mapTrace.clear();
    m_mapScanStat.clear();
    ::DeleteCriticalSection(&m_csScanStat);
    ::DeleteCriticalSection(&m_csTrace);
}

std::vector<CTraceDataPtr>* TraceItemStore::FindList(const std::wstring& name) {
    auto found = m_mapTrace.find(name);
    return found == m_mapTrace.end() ? nullptr : &found->second;
}

void TraceItemStore::Rebuild(const std::set<std::wstring>& names) {
    CCritSecLock traceLock(m_csTrace);
    CCritSecLock statLock(m_csScanStat);
    m_mapTrace.clear();
    m_mapScanStat.clear();
    for (const auto& name : names) {
        m_mapTrace[name];
        m_mapScanStat[name];
    }
}

void TraceItemStore::Clear() {
    CCritSecLock traceLock(m_csTrace);
    CCritSecLock statLock(m_csScanStat);
    m_mapTrace.clear();
    m_mapScanStat.clear();
}

void TraceItemStore::ResetContents() {
    CCritSecLock traceLock(m_csTrace);
    for (auto& entry : m_mapTrace) entry.second.clear();
    CCritSecLock statLock(m_csScanStat);
    for (auto& entry : m_mapScanStat) entry.second.clear();
    for (const auto& entry : m_mapTrace) m_mapScanStat[entry.first];
}

BOOL TraceItemStore::AddTrace(const std::wstring& name, const CTraceDataPtr& trace) {
    if (!trace) return FALSE;  // a null record would break every later reader
    CCritSecLock traceLock(m_csTrace);
    std::vector<CTraceDataPtr>* list = FindList(name);
    if (!list) return FALSE;
    list->push_back(trace);
    CCritSecLock statLock(m_csScanStat);
    auto totals = m_mapScanStat.find(name);
    if (totals == m_mapScanStat.end()) return FALSE;
    AddStatTotals(totals->second, trace->m_mapNumber);
    return TRUE;
}

BOOL TraceItemStore::SumVisibleTraces(const std::wstring& name, TraceStatMap* out) {
    CCritSecLock traceLock(m_csTrace);
    CCritSecLock statLock(m_csScanStat);
    const std::vector<CTraceDataPtr>* list = FindList(name);
    if (!list) return FALSE;
    out->clear();
    for (const auto& trace : *list)
        if (!trace->m_bCleaned) AddStatTotals(*out, trace->m_mapNumber);
    return TRUE;
}

BOOL TraceItemStore::CopyScanTotals(const std::wstring& name, TraceStatMap* out) {
    CCritSecLock statLock(m_csScanStat);
    auto found = m_mapScanStat.find(name);
    if (found == m_mapScanStat.end()) return FALSE;
    *out = found->second;
    return TRUE;
}

void TraceItemStore::ReplaceScanTotals(const std::map<std::wstring, TraceStatMap>& totals) {
    CCritSecLock statLock(m_csScanStat);
    m_mapScanStat = totals;
}

std::set<const CTraceData*> TraceItemStore::ListedTraces(const std::wstring& name) {
    std::set<const CTraceData*> listed;
    CCritSecLock traceLock(m_csTrace);
    if (const std::vector<CTraceDataPtr>* list = FindList(name))
        for (const auto& trace : *list) listed.insert(trace.get());
    return listed;
}

BOOL TraceItemStore::GetTrace(const std::wstring& name, int index, CTraceDataPtr* out) {
    CCritSecLock traceLock(m_csTrace);
    const std::vector<CTraceDataPtr>* list = FindList(name);
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return FALSE;
    const CTraceDataPtr& trace = (*list)[index];
    if (trace->m_bCleaned) return FALSE;
    *out = trace;
    return TRUE;
}

BOOL TraceItemStore::SetTraceChecked(const std::wstring& name, int index, BOOL checked) {
    CCritSecLock traceLock(m_csTrace);
    std::vector<CTraceDataPtr>* list = FindList(name);
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return FALSE;
    // Cleaned traces too: the host's index addresses the whole list.
    (*list)[index]->m_bCheck = checked;
    return TRUE;
}

BOOL TraceItemStore::SetAllChecked(const std::wstring& name, BOOL checked) {
    CCritSecLock traceLock(m_csTrace);
    std::vector<CTraceDataPtr>* list = FindList(name);
    if (!list) return FALSE;
    for (auto& trace : *list)
        if (!trace->m_bCleaned) trace->m_bCheck = checked;
    return TRUE;
}

int TraceItemStore::GetCheckState(const std::wstring& name) {
    CCritSecLock traceLock(m_csTrace);
    const std::vector<CTraceDataPtr>* list = FindList(name);
    if (!list) return kTraceUnchecked;
    int common = 0;  // state of the first visible trace; 0 while none was seen
    for (const auto& trace : *list) {
        if (trace->m_bCleaned) continue;
        int state = trace->m_bCheck ? kTraceChecked : kTraceUnchecked;
        if (common == 0)
            common = state;
        else if (state != common)
            return kTraceMixed;
    }
    return common == 0 ? kTraceChecked : common;
}
