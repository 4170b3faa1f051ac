// HostCommand.h: the host's command table: one entry per command word, each run by its own
// source (CmdInfo.cpp, CmdList.cpp, ...).
#pragma once

#include <cstddef>

#include "HostArgs.h"

// Exit codes of every command.
enum HostExit {
    kExitOk = 0,       // done
    kExitFailed = 1,   // failed (or the user said no)
    kExitUsage = 2,    // the command line was wrong
    kExitStopped = 3,  // stopped by Ctrl+C
    kExitPartial = 4,  // a clean left some of the selected traces in place
};

struct HostCommand {
    const wchar_t* name;
    int (*run)(const CHostArgs& args);
    unsigned options;           // HostOption bits it accepts
    const wchar_t* synopsis;    // after "wytrace NAME"
    const wchar_t* summary;
    const wchar_t* details = nullptr;  // more for "help NAME", lines joined by "\n"
};

int RunHelp(const CHostArgs& args);
int RunInfo(const CHostArgs& args);
int RunList(const CHostArgs& args);
int RunScan(const CHostArgs& args);
int RunClean(const CHostArgs& args);
int RunHistory(const CHostArgs& args);
int RunRestore(const CHostArgs& args);
int RunKeep(const CHostArgs& args);
int RunSkipped(const CHostArgs& args);
int RunCheckRules(const CHostArgs& args);
int RunImport(const CHostArgs& args);

const HostCommand* HostCommands(size_t* count);
const HostCommand* FindCommand(const wchar_t* name);
// The usage text on stdout (or stderr when toErr).
void PrintUsage(bool toErr);
// One command's help: synopsis, options, details and exit codes.
void PrintCommandHelp(const HostCommand& command, bool toErr);
