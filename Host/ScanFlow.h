// ScanFlow.h: the steps "scan" and "clean" share: load the rules, pick the items, scan them
// with progress, collect what was found and mark what the keep rules hold back.
#pragma once

#include <string>
#include <vector>

#include "HostRules.h"
#include "KeepPattern.h"
#include "TraceResults.h"

class CEngineHandle;
class CHostArgs;

struct ScanOutcome {
    std::wstring rulesPath;
    std::vector<WyHostRules::TreeEntry> items;  // the items of the run
    std::vector<ItemResult> results;             // one per item
    std::vector<std::wstring> leftOut;           // not recommended, not taken
    std::vector<std::wstring> absent;            // their programs are not on this machine
    std::wstring heldBack;                       // the recent-file guard's sentence, or empty
    bool stopped = false;
};

namespace WyScanFlow {

// Opens the engine, loads the rules and scans the chosen items (exactItems when given, else
// as args name them). Returns kExitOk, or the exit code to end with after a message on stderr.
int LoadAndScan(CEngineHandle& engine, const CHostArgs& args, ScanOutcome* out,
                const std::vector<std::wstring>* exactItems = nullptr);
// Names of the entries, for AddScanItem.
std::vector<std::wstring> Names(const std::vector<WyHostRules::TreeEntry>& items);
// Marks the traces the rules cover as kept and, with mgr, deselects them in the engine.
// Returns how many traces each rule covered, in the rules' order.
std::vector<size_t> ApplyKeeps(ITraceItemMgr* mgr, const std::vector<CKeepPattern>& rules,
                               std::vector<ItemResult>* results);
// Deselects one trace and marks it kept.
void Keep(ITraceItemMgr* mgr, const ItemResult& item, TraceEntry* entry);
// The lines that go before a listing: the recent-file guard, the items left out.
void PrintNotices(const ScanOutcome& scan);

}  // namespace WyScanFlow
