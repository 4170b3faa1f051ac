// HostMain.cpp: wytrace.exe, the console host of the trace-cleaning engine. It finds the command
// in the table and hands it its parsed arguments.
#include <windows.h>

#include <string>

#include "HostCommand.h"
#include "HostOutput.h"

namespace {

const HostCommand kCommands[] = {
    {L"info", RunInfo, 0, L"",
     L"where the engine, WyCommon.dll and WyLogEx.dll are, and whether the engine answers"},
    {L"list", RunList, kOptRules, L"[--rules FILE]", L"the groups and items of the rules"},
    {L"scan", RunScan, kOptRules | kOptJson | kOptItems, L"[--rules FILE] [--json] [ITEM...]",
     L"find the traces of the items (default: every item)"},
    {L"clean", RunClean, kOptRules | kOptJson | kOptItems | kOptYes | kOptKeep,
     L"[--rules FILE] [--json] [--yes] [--keep ITEM:INDEX ...] [ITEM...]",
     L"scan, confirm, then remove the traces found (except those kept)"},
    {L"history", RunHistory, kOptJson | kOptLimit, L"[--json] [--limit N]",
     L"the newest rows of the clean history (default 50)"},
    {L"restore", RunRestore, kOptJson | kOptYes, L"[--yes] [--json]",
     L"write back the registry values the last clean removed"},
    {L"--help", RunHelp, 0, L"", L"this text"},
};

}  // namespace

const HostCommand* HostCommands(size_t* count) {
    *count = sizeof(kCommands) / sizeof(kCommands[0]);
    return kCommands;
}

void PrintUsage(bool toErr) {
    CHostOutput& out = toErr ? CHostOutput::Err() : CHostOutput::Out();
    out.Line(L"Usage: wytrace COMMAND [OPTIONS]");
    out.Line(L"");
    for (const HostCommand& command : kCommands) {
        std::wstring line = L"  wytrace " + std::wstring(command.name);
        if (*command.synopsis) line += L" " + std::wstring(command.synopsis);
        out.Line(line);
        out.Line(L"      " + std::wstring(command.summary));
    }
    out.Line(L"");
    out.Line(L"Without --rules, the rules file in the suite's data folder is used when it exists,");
    out.Line(L"else TraceClearReg.xml beside wytrace.exe. Ctrl+C stops a scan or a clean.");
}

int RunHelp(const CHostArgs&) {
    PrintUsage(false);
    return kExitOk;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        PrintUsage(true);
        return kExitUsage;
    }
    const std::wstring word = argv[1];
    for (const HostCommand& command : kCommands) {
        if (word != command.name && !(word == L"-h" && command.run == RunHelp)) continue;
        CHostArgs args;
        std::wstring error;
        if (!args.Parse(argc, argv, 2, command.options, &error)) {
            CHostOutput::Err().Line(L"wytrace " + word + L": " + error);
            PrintUsage(true);
            return kExitUsage;
        }
        return command.run(args);
    }
    CHostOutput::Err().Line(L"wytrace: unknown command " + word);
    PrintUsage(true);
    return kExitUsage;
}
