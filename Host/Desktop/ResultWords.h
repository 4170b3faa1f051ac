// ResultWords.h: what the desktop app says before and after an analysis and after a clean: the
// host core's words for everything the console says too (the notices, the held-back sentence,
// the summaries, each item's notes, each trace's line and note), and the resources' for what is
// the window's own (headings, the per-item lines, the counts in words).
#pragma once

#include <string>
#include <vector>

#include "ScanFlow.h"
#include "TraceResults.h"

namespace WyResultWords {

// "3 files, 1.5 KB, 2 registry values": the counts of the totals, in words.
std::wstring CountsOf(const TraceStatMap& totals);
// An item's label in the tree after an analysis: its title, what was found and its notes.
std::wstring ItemLabel(const ItemResult& item);
// The core's "Found 12 traces, 1.5 MB; 2 kept." with "(stopped before the end)".
std::wstring FoundSummary(const std::vector<ItemResult>& results, bool stopped);
// What the scan said before it began: keep-list lines that keep nothing, running programs.
std::wstring Notices(const ScanOutcome& scan);
// The result pane after an analysis: the notices, the held-back sentence, the items whose
// programs are not on this machine (absent: their titles), the summary, each item's counts and
// notes.
std::wstring AfterScan(const ScanOutcome& scan, const std::vector<std::wstring>& absent);
// The result pane after a clean: the core's summary, what each item lost, then the traces
// left in place, kept and not reached, each with its note.
std::wstring AfterClean(const std::vector<ItemResult>& results, bool stopped);

}  // namespace WyResultWords
