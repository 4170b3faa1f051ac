// TracePlan.h: a plan file, what "scan --save" found, for "clean --plan" to clean exactly that.
// Traces are matched by their item and their identifying fields (every text field of the
// trace, its type included), never by their place in a listing, which moves between runs.
//
//   {"plan":1,"rules":"...","items":[{"name":"tempfiles","traces":[
//     {"type":1,"typename":"file","fields":{"filepath":"C:\\...",...},"size":1000}]}]}
#pragma once

#include <map>
#include <string>
#include <vector>

#include "TraceResults.h"

namespace WyTracePlan {

struct PlanTrace {
    std::wstring identity;
    std::wstring description;
};

struct Plan {
    std::wstring rules;
    std::vector<std::wstring> items;                              // in the plan's order
    std::map<std::wstring, std::vector<PlanTrace>> traces;        // by item
};

// What tells one trace of an item from another across runs.
std::wstring Identity(const std::wstring& item, const CTraceData& trace);

// Writes the plan of a scan; kept traces are left out. false with *error on failure.
bool Save(const std::wstring& path, const std::wstring& rules,
          const std::vector<ItemResult>& results, std::wstring* error);
bool Load(const std::wstring& path, Plan* plan, std::wstring* error);

}  // namespace WyTracePlan
