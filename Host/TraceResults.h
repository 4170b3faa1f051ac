// TraceResults.h: the host's copy of what a scan found and, after a clean, what became of each
// trace, printed as a table and a listing or written as JSON.
//
// Trace references are plain-counted and shared with the worker: take and drop them only while
// no pass runs.
#pragma once

#include <string>
#include <vector>

#include "HostJson.h"
#include "HostRules.h"
#include "WyTraceClear.h"

// What became of a trace; kFound until a clean has run.
enum class TraceFate { kFound, kKept, kRemoved, kLeft, kNotReached };

struct TraceEntry {
    int index = 0;              // as GetTraceData counts it
    CTraceDataPtr trace;
    bool kept = false;          // deselected by a keep rule or by the plan
    TraceFate fate = TraceFate::kFound;
    std::wstring reason;        // kLeft: why it is still there
};

struct ItemResult {
    const TraceNode* node;
    std::wstring groupPath;
    TraceStatMap totals;            // the scan's, what it did not offer included (heldback, ...)
    std::vector<TraceEntry> traces;
    std::vector<std::wstring> notes;  // what the scan did not offer and why (WyItemNotes)
};

// How much of the listing to show.
enum class Detail { kQuiet, kFirstTen, kAll };

namespace WyTraceResults {

const size_t kFirstTraces = 10;  // traces listed of each list under Detail::kFirstTen

// After a scan: every item's scan totals and its traces.
std::vector<ItemResult> Collect(ITraceItemMgr* mgr,
                                const std::vector<WyHostRules::TreeEntry>& items);
// After a clean: each trace's fate, looked up on disk where its kind allows.
void JudgeClean(std::vector<ItemResult>* items);
// Of the items, the traces whose fate is fate, with their sums.
std::vector<ItemResult> WithFate(const std::vector<ItemResult>& items, TraceFate fate);
// Sum of the items' totals.
TraceStatMap Total(const std::vector<ItemResult>& items);
size_t Count(const std::vector<ItemResult>& items, TraceFate fate);
size_t SelectedCount(const std::vector<ItemResult>& items);
// Every trace of the items; those a keep rule or the plan deselected.
size_t TraceCount(const std::vector<ItemResult>& items);
size_t KeptCount(const std::vector<ItemResult>& items);
// The items whose scan could not read a database another program holds (TraceField::kInUse).
size_t InUseItems(const std::vector<ItemResult>& items);
// What the listing says after a trace's description: "  [kept]", "  [left in place: in use]",
// ..., or nothing.
std::wstring Note(const TraceEntry& entry);
// "Freed 1.5 MB: 14 files removed, 3 kept, 2 left in place (in use)."
std::wstring CleanSummary(const std::vector<ItemResult>& items);


// The table of the items' totals, each row followed by its notes.
void PrintTable(const std::vector<ItemResult>& items);
// Each trace on a line under its item: "  item:index  size  description  [note]".
void PrintTraces(const std::vector<ItemResult>& items, Detail detail);
// An array of items with name, title, group, the totals and the traces.
WyHostJson::Value ItemsJson(const std::vector<ItemResult>& items);
// Adds to *object the four statistics ("othercount" for the engine's other traces) and
// "tracecount", the number of traces.
void AddJsonTotals(WyHostJson::Value* object, const TraceStatMap& totals, size_t traces);
// An object of the items' totals.
WyHostJson::Value TotalsJson(const std::vector<ItemResult>& items);

}  // namespace WyTraceResults
