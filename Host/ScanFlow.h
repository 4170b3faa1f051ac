// ScanFlow.h: the steps "scan" and "clean" share: take the user's run lock, load the rules,
// pick the items, say what may keep a clean from its traces (a running program, keep-list lines
// that keep nothing), scan with progress, collect what was found, and mark what the keep list
// and --older-than hold back.
#pragma once

#include <string>
#include <vector>

#include "HostRules.h"
#include "KeepPattern.h"
#include "RunLock.h"
#include "TraceResults.h"

class CEngineHandle;
class CHostArgs;

struct ScanOutcome {
    std::wstring rulesPath;
    std::vector<WyHostRules::TreeEntry> items;  // the items of the run
    std::vector<ItemResult> results;             // one per item
    std::vector<std::wstring> leftOut;           // not recommended, not taken
    long long heldBackUntil = 0;                 // WyRecentGuard::HeldBackUntil before the scan
    std::vector<std::wstring> notices;           // said before the scan: programs, keep list
    std::wstring olderThan;                      // --older-than as given, or the plan's
    bool stopped = false;
};

namespace WyScanFlow {

// Takes the user's run lock for the pass (waiting, with a note on stderr, unless --no-wait;
// Ctrl+C ends the wait). Returns kExitOk, or the exit code to end with after a message:
// kExitFailed when another run holds it and --no-wait was given, kExitStopped after Ctrl+C.
int TakeRunLock(CRunLock& lock, CRunLock::Pass pass, const CHostArgs& args);
// Opens the engine, loads the rules and scans the chosen items (exactItems when given, else
// as args name them). Returns kExitOk, or the exit code to end with after a message on stderr.
int LoadAndScan(CEngineHandle& engine, const CHostArgs& args, ScanOutcome* out,
                const std::vector<std::wstring>* exactItems = nullptr);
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
// The lines that go before a listing: the recent-file guard when it held something back, the
// items left out.
void PrintNotices(const ScanOutcome& scan);
// The recent-file guard's sentence when something was held back, else empty.
std::wstring HeldBackSentence(const ScanOutcome& scan);

}  // namespace WyScanFlow
