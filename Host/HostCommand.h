// HostCommand.h: the host's command table: one entry per command word, each run by its own
// source (CmdInfo.cpp, CmdList.cpp, ...).
#pragma once

#include <cstddef>

#include "HostArgs.h"

// Exit codes of every command.
enum HostExit { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitStopped = 3 };

struct HostCommand {
    const wchar_t* name;
    int (*run)(const CHostArgs& args);
    unsigned options;           // HostOption bits it accepts
    const wchar_t* synopsis;    // after "wytrace NAME"
    const wchar_t* summary;
};

int RunHelp(const CHostArgs& args);
int RunInfo(const CHostArgs& args);
int RunList(const CHostArgs& args);
int RunScan(const CHostArgs& args);
int RunClean(const CHostArgs& args);
int RunHistory(const CHostArgs& args);
int RunRestore(const CHostArgs& args);

const HostCommand* HostCommands(size_t* count);
// The usage text on stdout (or stderr when toErr).
void PrintUsage(bool toErr);
