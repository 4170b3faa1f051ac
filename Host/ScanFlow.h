// ScanFlow.h: the steps "scan" and "clean" share: load the rules, pick the items, scan them
// with progress, and collect what was found.
#pragma once

#include <string>
#include <vector>

#include "HostRules.h"
#include "TraceResults.h"

class CEngineHandle;
class CHostArgs;

struct ScanOutcome {
    std::wstring rulesPath;
    std::vector<WyHostRules::TreeEntry> items;  // the items of the run, in tree order
    std::vector<ItemResult> results;             // one per item
    bool stopped = false;
};

namespace WyScanFlow {

// Opens the engine, loads the rules and scans the chosen items (every item when none is
// named). Returns kExitOk, or the exit code to end with after a message on stderr.
int LoadAndScan(CEngineHandle& engine, const CHostArgs& args, ScanOutcome* out);
// Names of the entries, for AddScanItem.
std::vector<std::wstring> Names(const std::vector<WyHostRules::TreeEntry>& items);

}  // namespace WyScanFlow
