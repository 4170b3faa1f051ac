// IndexKeeps.h: the --keep rules of a clean. ITEM:GLOB keeps the traces of the item whose path
// or value the wildcard covers. ITEM:INDEX keeps the trace that index showed in the user's
// last scan (LastScan), found again by its key, so that a file that appeared since, and moved
// every index, does not take the kept one's place.
#pragma once

#include <string>
#include <vector>

#include "KeepPattern.h"
#include "TraceResults.h"

namespace WyIndexKeeps {

// Keeps (deselects, with mgr, and marks kept) what each rule names; *covered gets how many
// traces each rule kept, in the rules' order. false with *error, having kept nothing, when an
// index rule cannot be resolved: there is no last scan, it was made with other rules than
// rulesPath, did not scan the item, or listed no trace of that index.
bool Apply(ITraceItemMgr* mgr, const std::vector<CKeepPattern>& rules,
           const std::wstring& rulesPath, std::vector<ItemResult>* results,
           std::vector<size_t>* covered, std::wstring* error);

}  // namespace WyIndexKeeps
