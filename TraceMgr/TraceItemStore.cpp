// TraceItemStore.cpp: the item store's locks and the operations on its traces and totals.
#include "TraceMgr/TraceItemStore.h"

#include "CritSecLock.h"
#include "TraceAtoms/FileTraceBatch.h"
#include "WyTraceVocabulary.h"

// Holds scan results in two maps keyed by item name, one of trace lists and one of running totals,
// with a critical section for each. Rebuild decides which names are known; found traces and
// batches then pass through AddFound, which refuses an unknown name, extends the list and raises
// the totals. Checks and visible sums are read from the lists, while scan totals come from the
// other map and do not drop when a trace is deselected. Index arguments are checked here, because
// TraceList does not check them.
void AddStatTotals(TraceStatMap& into, const TraceStatMap& from) {
    for (const auto& entry : from) into[entry.first] += entry.second;
}

TraceItemStore::TraceItemStore() {
    ::InitializeCriticalSection(&m_csTrace);
    ::InitializeCriticalSection(&m_csScanStat);
}

// Takes no lock, so no other thread may still be using the store when it is destroyed.
TraceItemStore::~TraceItemStore() {
    m_mapTrace.clear();
    m_mapScanStat.clear();
    ::DeleteCriticalSection(&m_csScanStat);
    ::DeleteCriticalSection(&m_csTrace);
}

// Uses find, as a subscript would add the unknown name. The pointer leads into the map and is good
// until Rebuild or Clear, so callers use it under the same lock that covered the lookup.
TraceList* TraceItemStore::FindList(const std::wstring& name) {
    auto found = m_mapTrace.find(name);
    return found == m_mapTrace.end() ? nullptr : &found->second;
}

void TraceItemStore::Rebuild(const std::set<std::wstring>& names) {
    CCritSecLock traceLock(m_csTrace);
    CCritSecLock statLock(m_csScanStat);
    m_mapTrace.clear();
    m_mapScanStat.clear();
    m_mapPlaceBatches.clear();
    for (const auto& name : names) {
        m_mapTrace[name];
        m_mapScanStat[name];
    }
}

void TraceItemStore::Clear() {
    CCritSecLock traceLock(m_csTrace);
    CCritSecLock statLock(m_csScanStat);
    m_mapPlaceBatches.clear();
    m_mapTrace.clear();
    m_mapScanStat.clear();
}

void TraceItemStore::ResetContents() {
    CCritSecLock traceLock(m_csTrace);
    m_mapPlaceBatches.clear();
    for (auto& entry : m_mapTrace) entry.second.Clear();
    CCritSecLock statLock(m_csScanStat);
    for (auto& entry : m_mapScanStat) entry.second.clear();
    for (const auto& entry : m_mapTrace) m_mapScanStat[entry.first];
}

namespace {
void AddFoundCounts(TraceStatMap& into, const CTraceDataPtr& trace) {
    AddStatTotals(into, trace->m_mapNumber);
}
void AddFoundCounts(TraceStatMap& into, const std::shared_ptr<CFileTraceBatch>& batch) {
    batch->AddFoundCounts(into);
}
}  // namespace

template <typename Kept>
BOOL TraceItemStore::AddFound(const std::wstring& name, const Kept& found) {
    CCritSecLock traceLock(m_csTrace);
    TraceList* list = FindList(name);
    if (!list) return FALSE;
    // The list comes first: if Append throws, the totals have not counted a trace that is not
    // listed.
    list->Append(found);
    CCritSecLock statLock(m_csScanStat);
    auto totals = m_mapScanStat.find(name);
    if (totals == m_mapScanStat.end()) return FALSE;
    AddFoundCounts(totals->second, found);
    return TRUE;
}

BOOL TraceItemStore::AddTrace(const std::wstring& name, const CTraceDataPtr& trace) {
    if (!trace) return FALSE;  // a null record would break every later reader
    return AddFound(name, trace);
}

BOOL TraceItemStore::AddBatch(const std::wstring& name,
                              const std::shared_ptr<CFileTraceBatch>& batch) {
    if (!batch) return FALSE;
    CCritSecLock traceLock(m_csTrace);
    if (!FindList(name)) return FALSE;
    DropTwins(batch);
    return batch->Count() ? AddFound(name, batch) : TRUE;
}

void TraceItemStore::DropTwins(const std::shared_ptr<CFileTraceBatch>& batch) {
    if (batch->Place().empty()) return;
    std::wstring key = batch->Place();
    ::CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
    std::vector<std::shared_ptr<CFileTraceBatch>>& same = m_mapPlaceBatches[key];
    // One atom's walk lists a file once: only another atom's batches can hold it too.
    for (const std::shared_ptr<CFileTraceBatch>& earlier : same)
        if (earlier->Owner() != batch->Owner()) batch->DropFilesOf(*earlier);
    same.push_back(batch);
}

void TraceItemStore::AddToScanTotal(const std::wstring& name, const wchar_t* statistic,
                                    unsigned long long count) {
    CCritSecLock statLock(m_csScanStat);
    auto totals = m_mapScanStat.find(name);
    if (totals != m_mapScanStat.end()) totals->second[statistic] += count;
}

BOOL TraceItemStore::SumVisibleTraces(const std::wstring& name, TraceStatMap* out) {
    CCritSecLock traceLock(m_csTrace);
    CCritSecLock statLock(m_csScanStat);
    const TraceList* list = FindList(name);
    if (!list) return FALSE;
    // Cleared after the lookup because AddVisibleCounts adds to what is there, and an unknown name
    // must leave the caller's map alone.
    out->clear();
    list->AddVisibleCounts(*out);
    return TRUE;
}

BOOL TraceItemStore::CopyScanTotals(const std::wstring& name, TraceStatMap* out) {
    CCritSecLock statLock(m_csScanStat);
    auto found = m_mapScanStat.find(name);
    if (found == m_mapScanStat.end()) return FALSE;
    *out = found->second;
    return TRUE;
}

void TraceItemStore::SetScanCount(const std::wstring& name, const wchar_t* stat,
                                  unsigned long long count) {
    CCritSecLock statLock(m_csScanStat);
    auto found = m_mapScanStat.find(name);
    if (found != m_mapScanStat.end()) found->second[stat] = count;
}

void TraceItemStore::ReplaceScanTotals(const std::map<std::wstring, TraceStatMap>& totals) {
    CCritSecLock statLock(m_csScanStat);
    // An item absent from the new map loses its entry, so AddFound returns FALSE for it until one
    // is restored, as ResetContents does.
    m_mapScanStat = totals;
}

std::set<const CTraceData*> TraceItemStore::ListedTraces(const std::wstring& name) {
    CCritSecLock traceLock(m_csTrace);
    const TraceList* list = FindList(name);
    return list ? list->SingleTraces() : std::set<const CTraceData*>();
}

void TraceItemStore::AppendBatchTraces(const std::wstring& name, const void* owner,
                                       std::vector<CTraceDataPtr>* out) {
    CCritSecLock traceLock(m_csTrace);
    if (TraceList* list = FindList(name)) list->AppendBatchTraces(owner, out);
}

BOOL TraceItemStore::GetTrace(const std::wstring& name, int index, CTraceDataPtr* out) {
    CCritSecLock traceLock(m_csTrace);
    TraceList* list = FindList(name);
    // Stops bad positions before they reach ChunkOf: with three traces 0 to 2 pass, while -1 and 3
    // fail. Cleaned traces keep their place, so later indexes do not shift.
    if (!list || index < 0 || static_cast<size_t>(index) >= list->Size()) return FALSE;
    if (list->IsCleaned(index)) return FALSE;
    *out = list->Trace(index);
    return TRUE;
}

BOOL TraceItemStore::SetTraceChecked(const std::wstring& name, int index, BOOL checked) {
    CCritSecLock traceLock(m_csTrace);
    TraceList* list = FindList(name);
    if (!list || index < 0 || static_cast<size_t>(index) >= list->Size()) return FALSE;
    // Cleaned traces too: the host's index addresses the whole list.
    list->SetChecked(index, checked);
    return TRUE;
}

BOOL TraceItemStore::SetAllChecked(const std::wstring& name, BOOL checked) {
    CCritSecLock traceLock(m_csTrace);
    TraceList* list = FindList(name);
    if (!list) return FALSE;
    list->SetVisibleChecked(checked);
    return TRUE;
}

int TraceItemStore::GetCheckState(const std::wstring& name) {
    CCritSecLock traceLock(m_csTrace);
    const TraceList* list = FindList(name);
    return list ? list->CheckState() : kTraceUnchecked;
}
