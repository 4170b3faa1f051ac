// TraceResults.h: the host's copy of what a scan found (or a clean removed), printed as a table
// or written as JSON.
//
// Trace references are plain-counted and shared with the worker: take and drop them only while
// no pass runs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "HostRules.h"
#include "WyTraceClear.h"

class CJsonWriter;

struct ItemResult {
    const TraceNode* node;
    std::wstring groupPath;
    TraceStatMap totals;
    std::vector<std::pair<int, CTraceDataPtr>> traces;  // index as GetTraceData counts it
};

namespace WyTraceResults {

// After a scan: every item's scan totals and its traces.
std::vector<ItemResult> Collect(ITraceItemMgr* mgr,
                                const std::vector<WyHostRules::TreeEntry>& items);
// After a clean: of the collected traces, those the clean handled, with their sums.
std::vector<ItemResult> Removed(const std::vector<ItemResult>& scanned);
// Sum of the items' totals.
TraceStatMap Total(const std::vector<ItemResult>& items);

void PrintTable(const std::vector<ItemResult>& items);
// Each trace on a line under its item: "  item:index  description".
void PrintTraces(const std::vector<ItemResult>& items);
// An array of items with name, title, group, the four totals and the traces.
void WriteJson(CJsonWriter& json, const std::vector<ItemResult>& items);
void WriteJsonTotals(CJsonWriter& json, const TraceStatMap& totals);

}  // namespace WyTraceResults
