// ResultWords.h: what the desktop app says after an analysis and after a clean, in the
// console's words where the console has them (the clean's summary, each trace's line and note)
// and in the resources' where it does not (headings, the per-item lines).
#pragma once

#include <string>
#include <vector>

#include "TraceResults.h"

namespace WyResultWords {

// The node's title, or its name when it has none.
std::wstring TitleOf(const TraceNode& node);
// "3 files, 1.5 KB, 2 registry values": the counts of the totals, in words.
std::wstring CountsOf(const TraceStatMap& totals);
// "Found 12 traces, 1.5 MB; 2 kept by the keep list." with "(stopped before the end)".
std::wstring FoundSummary(const std::vector<ItemResult>& results, bool stopped);
// The result pane after an analysis: the guard's notice, the summary, each item's counts.
std::wstring AfterScan(const std::vector<ItemResult>& results, const std::wstring& heldBack,
                       bool stopped);
// The result pane after a clean: the console's summary, what each item lost, then the traces
// left in place, kept and not reached, each with its note.
std::wstring AfterClean(const std::vector<ItemResult>& results, bool stopped);

}  // namespace WyResultWords
