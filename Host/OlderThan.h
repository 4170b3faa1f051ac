// OlderThan.h: "--older-than 7d" (or "12h"): a clean that leaves every file changed more
// recently than that. The age is the file's last-write time; traces that are no files are not
// judged by it.
#pragma once

#include <string>
#include <vector>

#include "TraceResults.h"

namespace WyOlderThan {

// "7d" or "12h": a whole number of days or hours above 0, as seconds; false for anything else.
bool Parse(const std::wstring& text, long long* seconds);
// Keeps (deselects in the engine, with mgr, and marks kept with the reason) every file trace
// changed less than seconds before now, or whose time cannot be read; returns how many, per
// item in *perItem (one count for each item of results).
size_t Apply(ITraceItemMgr* mgr, const std::wstring& text, long long seconds,
             std::vector<ItemResult>* results, std::vector<size_t>* perItem);

}  // namespace WyOlderThan
