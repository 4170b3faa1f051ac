// TracePlan.h: a plan file, what "scan --save" found, for "clean --plan" to clean exactly that
// (TraceListing holds the format). A plan names each trace by its key and its identity, so that
// a trace replaced since the scan (a new file of the same name) is told from the planned one.
#pragma once

#include <string>
#include <vector>

#include "TraceListing.h"
#include "TraceResults.h"

namespace WyTracePlan {

struct Plan : WyTraceListing::Listing {
    std::wstring olderThan;  // the scan's --older-than, as given; empty: none
};

// What became of a plan's traces in the clean's scan (their descriptions).
struct Outcome {
    std::vector<std::wstring> goneAlready;  // not found, and not there any more
    std::vector<std::wstring> notOffered;   // not found, though they may be there: the scan held
                                            // back, passed over or could not read something
    std::vector<std::wstring> changed;      // found as something else than planned: left
};

// Keeps (deselects, with mgr, and marks kept with the reason) every trace of the results that
// the plan does not hold ("new since the plan") or holds as something else than it is now
// ("changed since the plan"), and says in *outcome what became of the plan's traces.
void Apply(ITraceItemMgr* mgr, const Plan& plan, std::vector<ItemResult>* results, Outcome* outcome);

// Writes the plan of a scan; kept traces are left out, and each file's identity is read where
// the engine left it out. false with *error on failure.
bool Save(const std::wstring& path, const std::wstring& rules, const std::wstring& olderThan,
          const std::vector<ItemResult>& results, std::wstring* error);
bool Load(const std::wstring& path, Plan* plan, std::wstring* error);
// After a stopped scan: the plan an earlier scan wrote at path goes (through a copy moved over
// it, so that a link there is taken away, never what it leads to), so that no plan is taken for
// this scan's. *removed says whether there was one; a file there that is no plan is left. false
// with *error when it stays.
bool RemoveOlder(const std::wstring& path, bool* removed, std::wstring* error);

}  // namespace WyTracePlan
