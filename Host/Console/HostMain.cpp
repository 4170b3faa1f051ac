// HostMain.cpp: wytrace.exe, the console host of the trace-cleaning engine. It finds the command
// in the table and hands it its parsed arguments.
#include <windows.h>

#include <string>

#include "HostCommand.h"
#include "HostOutput.h"
#include "ReportPreview.h"
#include "WyTraceVersion.h"

namespace {

const wchar_t kVersion[] = L"wytrace " WYTRACE_VERSION_WTEXT;
const wchar_t kExitCodes[] =
    L"Exit codes: 0 done (or the user said no), 1 failed, 2 usage, 3 stopped, 4 partial (something\n"
    L"left in place, or an item could not be read).";

// How a clean decides, for "wytrace help" and README: plans and keeps; what a scan holds back.
const wchar_t kHowCleansDecide[] =
    L"A clean removes only what its own scan found, less what is kept: the keep list (wytrace\n"
    L"keep), --keep ITEM:GLOB, --keep ITEM:INDEX (an index of the last scan's listing, found\n"
    L"again by what the trace is) and --older-than. With --plan PLAN it removes only the traces\n"
    L"that scan --save wrote to PLAN and that are still what they were: a file replaced since\n"
    L"(another size, time or file id) or a value changed since stays, as \"changed since the plan\".\n"
    L"\n"
    L"Some traces are not offered at all, and the table says so on the item's row: files used\n"
    L"around the previous run are held back for six minutes (\"2 held back until 14:08\"); files\n"
    L"an earlier clean could not remove are passed over for seven days (wytrace skipped lists\n"
    L"them); a database another program holds is \"in use\". Only one scan or clean of a user\n"
    L"runs at a time; a second waits (or, with --no-wait, ends at once).";

const HostCommand kCommands[] = {
    {L"info", RunInfo, kOptJson, L"[--json]",
     L"where the engine, WyCommon.dll and WyLogEx.dll are, and whether the engine answers"},
    {L"list", RunList, kOptRules | kOptJson | kOptAll, L"[--rules FILE] [--all] [--json]",
     L"the groups and items of the rules",
     L"Items whose program is not on this machine (none of their detect places is there) are\n"
     L"not offered; --all lists them too, marked absent."},
    {L"scan", RunScan,
     kOptRules | kOptJson | kOptItems | kOptAll | kOptDetails | kOptSave | kOptShowReports |
         kOptNoWait | kOptOlderThan,
     L"[--rules FILE] [--all] [--save PLAN] [--older-than AGE] [--no-wait] [--json]"
     L" [--details|--quiet] [--show-reports] [NAME...]",
     L"find the traces of the items (default: the recommended items)",
     L"NAME is an item, a group or a wildcard over their names (ie*); a group or a wildcard\n"
     L"takes its recommended items, --all every item. --save PLAN writes what was found, for\n"
     L"clean --plan PLAN; a scan stopped by Ctrl+C writes none and removes an older plan of\n"
     L"that name. Every scan is recorded as the last scan, whose indexes --keep ITEM:INDEX\n"
     L"names. Traces the keep list or --older-than covers are marked [kept]."},
    {L"clean", RunClean,
     kOptRules | kOptJson | kOptItems | kOptYes | kOptKeep | kOptAll | kOptDetails | kOptPlan |
         kOptShowReports | kOptNoWait | kOptOlderThan,
     L"[--rules FILE] [--all] [--plan PLAN] [--keep ITEM:INDEX|ITEM:GLOB ...] [--older-than AGE]"
     L" [--yes] [--no-wait] [--json] [--details|--quiet] [--show-reports] [NAME...]",
     L"scan, confirm, then remove the traces found (except those kept)",
     L"With --plan PLAN only the traces of the plan are removed: anything found since the scan\n"
     L"that wrote it stays, matched by what each trace is (path, size, time and file id; key\n"
     L"and data; value), never by index. --keep repeats: --keep tempfiles:3 --keep\n"
     L"iecookies:*mybank*. ITEM:INDEX is the index the last scan listed; ITEM:GLOB a wildcard\n"
     L"over the trace's path or value; a --keep that keeps nothing stops the clean (exit 2).\n"
     L"The keep list (wytrace keep) applies to every clean. Each removed trace is looked for\n"
     L"afterwards where its kind allows: what is still there is reported as left in place, with\n"
     L"the reason, and the exit code is 4."},
    {L"keep", RunKeep, kOptItems | kOptJson | kOptRules,
     L"add|remove|list [ITEM:GLOB|site:HOST] [--json] [--rules FILE]",
     L"the keep list: traces every clean leaves in place",
     L"ITEM may be * for every item; GLOB is a wildcard over the trace's path or value, e.g.\n"
     L"wytrace keep add iecookies:*mybank*. site:HOST keeps a site in every browser's history\n"
     L"and cookies: wytrace keep add site:*.mybank.com (the bank's own host and every one\n"
     L"below it). The list is kept in the user's application-data folder as text, one rule a\n"
     L"line (UTF-8 or UTF-16, as Notepad saves it; # starts a comment). keep list warns of\n"
     L"lines that keep nothing, as scan and clean do."},
    {L"skipped", RunSkipped, kOptClear | kOptJson, L"[--clear] [--json]",
     L"files that could not be removed and that scans now pass over",
     L"A file the engine could not delete goes on its skip list and is passed over by scans\n"
     L"(which say so) for seven days, or until it is gone; --clear empties the list, so that\n"
     L"the next scan offers such files again."},
    {L"check-rules", RunCheckRules, kOptItems, L"FILE",
     L"check a rules document and name each problem with its line",
     L"Errors make the engine refuse the document (exit 1); warnings are atoms or filters the\n"
     L"engine leaves out or that find nothing (exit 0). The format: docs/rules.md."},
    {L"import", RunImport, kOptItems | kOptJson | kOptOut,
     L"winapp2|cleanerml FILE|FOLDER [--out RULES] [--json]",
     L"turn a winapp2.ini file or CleanerML cleaners into a rules document",
     L"Every entry (winapp2.ini) or option (CleanerML) becomes an item named after it, grouped\n"
     L"by its section or cleaner; entries with a warning or not on by default are not\n"
     L"recommended. The report says which were imported whole, in part (which key and why)\n"
     L"and not at all (why). Scan with the result: wytrace scan --rules RULES. See docs/rules.md."},
    {L"history", RunHistory, kOptJson | kOptLimit, L"[--json] [--limit N]",
     L"the newest rows of the clean history (default 50)"},
    {L"restore", RunRestore, kOptJson | kOptYes, L"[--yes] [--json]",
     L"write back the registry values the last clean removed",
     L"A value that exists again is left as it is; the prompt counts what will be written."},
    {L"help", RunHelp, kOptItems, L"[COMMAND]", L"this text, or one command's options"},
};

struct OptionHelp {
    HostOption bit;
    const wchar_t* text;
};
const OptionHelp kOptionHelp[] = {
    {kOptRules, L"--rules FILE   the rules document (default: the suite's, else the one beside wytrace.exe)"},
    {kOptAll, L"--all          every item, not only the recommended ones"},
    {kOptSave, L"--save PLAN    write what was found to PLAN (JSON)"},
    {kOptPlan, L"--plan PLAN    remove only the traces of PLAN, as scan --save wrote it"},
    {kOptKeep, L"--keep RULE    leave ITEM:INDEX or ITEM:GLOB in place (repeatable)"},
    {kOptYes, L"--yes          do not ask first"},
    {kOptJson, L"--json         one JSON document on stdout"},
    {kOptDetails, L"--details      list every trace (default: the first ten of each item)"},
    {kOptDetails, L"--quiet        only the table and the summary"},
    {kOptClear, L"--clear        empty the list"},
    {kOptLimit, L"--limit N      the N newest rows (default 50)"},
    {kOptOlderThan, L"--older-than AGE  only files changed longer ago than AGE (7d, 12h)"},
    {kOptNoWait, L"--no-wait      end at once (exit 1) while another scan or clean runs"},
    {kOptShowReports, L"--show-reports send no usage report; show each one offered, decoded"},
    {kOptOut, L"--out RULES    the rules document to write (default: NAME-rules.xml here)"},
};

void PrintLines(CHostOutput& out, const std::wstring& text, const wchar_t* indent) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        out.Line(indent + text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

const HostCommand* HostCommands(size_t* count) {
    *count = sizeof(kCommands) / sizeof(kCommands[0]);
    return kCommands;
}

const HostCommand* FindCommand(const wchar_t* name) {
    for (const HostCommand& command : kCommands)
        if (std::wstring(name) == command.name) return &command;
    return nullptr;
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
    out.Line(L"wytrace help COMMAND (or COMMAND --help) tells more; wytrace --version.");
    out.Line(L"Without --rules, the rules file in the suite's data folder is used when it exists,");
    out.Line(L"else TraceClearReg.xml beside wytrace.exe. Ctrl+C stops a scan or a clean.");
    out.Line(L"Options take their value as --opt value or --opt=value.");
    out.Line(L"");
    PrintLines(out, kHowCleansDecide, L"");
    out.Line(L"");
    PrintLines(out, kExitCodes, L"");
}

void PrintCommandHelp(const HostCommand& command, bool toErr) {
    CHostOutput& out = toErr ? CHostOutput::Err() : CHostOutput::Out();
    out.Line(L"Usage: wytrace " + std::wstring(command.name) +
             (*command.synopsis ? L" " + std::wstring(command.synopsis) : std::wstring()));
    out.Line(L"  " + std::wstring(command.summary));
    if (command.details) {
        out.Line(L"");
        PrintLines(out, command.details, L"  ");
    }
    bool header = false;
    for (const OptionHelp& option : kOptionHelp) {
        if (!(command.options & option.bit)) continue;
        if (!header) out.Line(L"\nOptions:");
        header = true;
        out.Line(L"  " + std::wstring(option.text));
    }
    out.Line(L"");
    PrintLines(out, kExitCodes, L"  ");
}

int RunHelp(const CHostArgs& args) {
    if (args.m_vecItems.empty()) {
        PrintUsage(false);
        return kExitOk;
    }
    const HostCommand* command = args.m_vecItems.size() == 1 ? FindCommand(args.m_vecItems[0].c_str())
                                                             : nullptr;
    if (!command) {
        CHostOutput::Err().Line(L"wytrace help: no command " + args.m_vecItems[0]);
        PrintUsage(true);
        return kExitUsage;
    }
    PrintCommandHelp(*command, false);
    return kExitOk;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        PrintUsage(true);
        return kExitUsage;
    }
    const std::wstring word = argv[1];
    if (word == L"--help" || word == L"-h") {
        PrintUsage(false);
        return kExitOk;
    }
    if (word == L"--version") {
        CHostOutput::Out().Line(kVersion);
        return kExitOk;
    }
    const HostCommand* command = FindCommand(word.c_str());
    if (!command) {
        CHostOutput::Err().Line(L"wytrace: unknown command " + word);
        PrintUsage(true);
        return kExitUsage;
    }
    CHostArgs args;
    std::wstring error;
    if (!args.Parse(argc, argv, 2, command->options, &error)) {
        CHostOutput::Err().Line(L"wytrace " + word + L": " + error);
        PrintCommandHelp(*command, true);
        return kExitUsage;
    }
    if (args.m_bHelp) {
        PrintCommandHelp(*command, false);
        return kExitOk;
    }
    if (!args.m_bShowReports) return command->run(args);
    // Set up before the engine loads: its report manager reads the variable once.
    CReportPreview preview;
    if (!preview.Start()) {
        CHostOutput::Err().Line(L"wytrace: no temporary file for --show-reports");
        return kExitFailed;
    }
    const int status = command->run(args);
    // Beside a JSON document on stdout, the reports go to stderr.
    preview.Print(args.m_bJson ? CHostOutput::Err() : CHostOutput::Out());
    return status;
}
