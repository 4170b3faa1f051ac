// ScanFlow.h: the steps of a scan that both hosts take, around the pass itself: before it,
// read the user's keep list (nothing is scanned without it), say what may keep a clean from its
// traces (keep-list lines that keep nothing, a running program the rules name) and read until
// when the recent-file guard holds files back; after it, collect what was found, mark what the
// keep list and --older-than keep, and give each item its notes. A face chooses the items, runs
// the pass its own way and shows the outcome; every word it shows of it comes from here.
#pragma once

#include <string>
#include <vector>

#include "HostRules.h"
#include "KeepPattern.h"
#include "TraceResults.h"

struct ScanOutcome {
    std::wstring rulesPath;
    std::vector<WyHostRules::TreeEntry> items;  // the items of the run
    std::vector<ItemResult> results;             // one per item
    std::vector<std::wstring> leftOut;           // not recommended, not taken
    std::vector<std::wstring> absent;            // their programs are not on this machine
    std::vector<CKeepPattern> keeps;             // the keep list's rules, read before the scan
    long long heldBackUntil = 0;                 // WyRecentGuard::HeldBackUntil before the scan
    std::vector<std::wstring> notices;           // said before the scan: keep list, programs
    std::wstring olderThan;                      // --older-than as given, or the plan's
    bool stopped = false;
};

namespace WyScanFlow {

// Before the pass over out->items, the rules out->rulesPath loaded (root their tree): reads the
// keep list into out->keeps, puts its warnings ("warning: keep list line 3: ...") and the
// running programs' notes in out->notices, in that order, and reads out->heldBackUntil. false
// with *error ("cannot read the keep list ...") when the list is there but cannot be read: a
// scan must not go on as if the user had kept nothing.
bool Prepare(const TraceNode& root, ScanOutcome* out, std::wstring* error);
// After the pass: out->results collected, the items whose programs are absent set aside (in
// out->absent), the keep list's rules applied, each item's notes (with notRecommended, the
// note of an item that is not recommended but was taken).
void Conclude(ITraceItemMgr* mgr, bool stopped, bool notRecommended, ScanOutcome* out);

// Names of the entries, for AddScanItem.
std::vector<std::wstring> Names(const std::vector<WyHostRules::TreeEntry>& items);
// Marks the traces the wildcard rules cover as kept and, with mgr, deselects them in the
// engine. Returns how many traces each rule covered, in the rules' order.
std::vector<size_t> ApplyKeeps(ITraceItemMgr* mgr, const std::vector<CKeepPattern>& rules,
                               std::vector<ItemResult>* results);
// Deselects one trace and marks it kept.
void Keep(ITraceItemMgr* mgr, const ItemResult& item, TraceEntry* entry);
// Keeps every file trace changed within --older-than (the scan's olderThan), with the note on
// its item's row.
void ApplyOlderThan(ITraceItemMgr* mgr, long long seconds, ScanOutcome* scan);
// The recent-file guard's sentence when something was held back, else empty.
std::wstring HeldBackSentence(const ScanOutcome& scan);
// "Not recommended, left out: a, b (name them or add --all)." for the items a group or a
// wildcard brought that are not recommended; empty when there are none.
std::wstring LeftOutSentence(const ScanOutcome& scan);
// "Not offered, their programs are not on this machine: a, b (wytrace list --all shows
// them)."; empty when no item was absent.
std::wstring AbsentSentence(const ScanOutcome& scan);

}  // namespace WyScanFlow
