// ConsoleScan.h: the console's face of the host core's scan flow, which "scan" and "clean"
// share: take the user's run lock (waiting, and saying so, unless --no-wait), open the engine,
// load the rules, pick the items the command line names, say on stderr what may keep a clean
// from its traces, scan with progress and Ctrl+C, and print what comes before a listing. Each
// step that fails says why on stderr.
#pragma once

#include <string>
#include <vector>

#include "RulesChecker.h"
#include "RunLock.h"
#include "ScanFlow.h"

class CEngineHandle;
class CHostArgs;

namespace WyConsoleScan {

// Opens the engine; false after "wytrace: cannot use the engine ..." on stderr.
bool OpenEngine(CEngineHandle& engine);
// Loads the rules --rules names (or the default ones); false after the check's problems and
// "wytrace: cannot load the rules ..." on stderr. *path gets the file.
bool LoadRules(ITraceItemMgr* mgr, const CHostArgs& args, std::wstring* path);
// Each problem as "FILE:LINE: error: TEXT" on stderr; returns the number of errors.
size_t ReportProblems(const std::wstring& path,
                      const std::vector<WyRulesChecker::Problem>& problems);
// Takes the user's run lock for the pass (waiting, with a note on stderr, unless --no-wait;
// Ctrl+C ends the wait). Returns kExitOk, or the exit code to end with after a message:
// kExitFailed when another run holds it and --no-wait was given, kExitStopped after Ctrl+C.
int TakeRunLock(CRunLock& lock, CRunLock::Pass pass, const CHostArgs& args);
// Opens the engine, loads the rules and scans the chosen items (exactItems when given, else
// as args name them). Returns kExitOk, or the exit code to end with after a message on stderr.
int LoadAndScan(CEngineHandle& engine, const CHostArgs& args, ScanOutcome* out,
                const std::vector<std::wstring>* exactItems = nullptr);
// The lines that go before a listing: the recent-file guard's sentence when it held something
// back, the items left out.
void PrintNotices(const ScanOutcome& scan);

}  // namespace WyConsoleScan
