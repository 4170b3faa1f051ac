// TraceItemStore.h: per-item traces of the last scan and their scan totals, with their locks.
// Lock order where both are held: m_csTrace, then m_csScanStat.
//
// The operations below take the locks they need themselves; callers that already hold a lock
// of the manager must only hold those that come earlier in the manager's order
// (m_csCleanStat, then m_csTrace, then m_csScanStat).
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TraceMgr/TraceList.h"
#include "WyTraceClear.h"

class TraceItemStore {
public:
    TraceItemStore();
    ~TraceItemStore();
    TraceItemStore(const TraceItemStore&) = delete;
    TraceItemStore& operator=(const TraceItemStore&) = delete;

    // Gives every name an empty trace list and empty scan totals; forgets other items.
    void Rebuild(const std::set<std::wstring>& names);
    // Forgets every item: until the next Rebuild no trace is kept.
    void Clear();
    // Empties every item's list and gives every item that has a list empty scan totals, so a
    // scan counts every known item even when a clean left only its own items with totals.
    void ResetContents();

    // Appends the trace to the item's list and adds its counts to the item's scan totals.
    // FALSE when the item has no list (nothing kept) or no totals (the trace stays listed).
    BOOL AddTrace(const std::wstring& name, const CTraceDataPtr& trace);
    // The same for a folder's file traces at once, less the files that another atom's batch of
    // this scan found in the same place: a file offered twice is one trace.
    BOOL AddBatch(const std::wstring& name, const std::shared_ptr<CFileTraceBatch>& batch);

    // Adds count to the item's scan total of the statistic; nothing for an item without totals.
    void AddToScanTotal(const std::wstring& name, const wchar_t* statistic,
                        unsigned long long count);

    // Sum of the counts of the item's traces that are not cleaned, checked or not. FALSE for
    // an unknown item, with *out untouched.
    BOOL SumVisibleTraces(const std::wstring& name, TraceStatMap* out);
    // Copy of the item's scan totals; FALSE (and *out untouched) when it has none.
    BOOL CopyScanTotals(const std::wstring& name, TraceStatMap* out);
    // Sets one count of the item's scan totals (an item without totals gets none).
    void SetScanCount(const std::wstring& name, const wchar_t* stat, unsigned long long count);
    // Replaces all scan totals.
    void ReplaceScanTotals(const std::map<std::wstring, TraceStatMap>& totals);

    // The single records the item's list holds now (none for an unknown item), to tell them
    // apart.
    std::set<const CTraceData*> ListedTraces(const std::wstring& name);
    // Appends the records of the selected traces of the batches that owner found and the item
    // still lists, in order (deselected ones stay compact).
    void AppendBatchTraces(const std::wstring& name, const void* owner,
                           std::vector<CTraceDataPtr>* out);

    BOOL GetTrace(const std::wstring& name, int index, CTraceDataPtr* out);
    BOOL SetTraceChecked(const std::wstring& name, int index, BOOL checked);
    BOOL SetAllChecked(const std::wstring& name, BOOL checked);
    // 1 none checked (or unknown item), 2 some, 3 all (or nothing visible).
    int GetCheckState(const std::wstring& name);

    std::map<std::wstring, TraceList> m_mapTrace;
    std::map<std::wstring, TraceStatMap> m_mapScanStat;
    CRITICAL_SECTION m_csTrace;     // guards m_mapTrace and the traces' flags
    CRITICAL_SECTION m_csScanStat;  // guards m_mapScanStat

private:
    // Appends a trace or a batch to the item's list and adds its counts to its scan totals.
    template <typename Kept>
    BOOL AddFound(const std::wstring& name, const Kept& found);
    // The item's list or null; m_csTrace must be held.
    TraceList* FindList(const std::wstring& name);
    // Drops from batch what the batches of other atoms found in its place; m_csTrace must be
    // held.
    void DropTwins(const std::shared_ptr<CFileTraceBatch>& batch);

    // The scan's batches by the place their files were found in (in upper case); under m_csTrace.
    std::map<std::wstring, std::vector<std::shared_ptr<CFileTraceBatch>>> m_mapPlaceBatches;
};

// Adds every count of from into into, name by name (a missing name starts at 0).
void AddStatTotals(TraceStatMap& into, const TraceStatMap& from);
