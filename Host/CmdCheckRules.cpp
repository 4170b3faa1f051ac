// CmdCheckRules.cpp: "wytrace check-rules FILE": the rules checker's diagnosis and verdict.
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "RulesChecker.h"
#include "TraceFormat.h"

int RunCheckRules(const CHostArgs& args) {
    if (args.m_vecItems.size() != 1) {
        CHostOutput::Err().Line(L"wytrace check-rules: wants one FILE");
        return kExitUsage;
    }
    const std::wstring& path = args.m_vecItems[0];
    const std::vector<WyRulesChecker::Problem> problems = WyRulesChecker::CheckFile(path);
    const size_t errors = WyRulesChecker::Report(path, problems);
    const size_t warnings = problems.size() - errors;
    CHostOutput::Out().Line(
        path + L": " + WyTraceFormat::Plural(errors, L"error", L"errors") + L", " +
        WyTraceFormat::Plural(warnings, L"warning", L"warnings") + L"; " +
        (errors ? L"the engine would refuse it." : L"the engine loads it.") +
        (problems.empty() ? L"" : L" The format is described in docs/rules.md."));
    return errors ? kExitFailed : kExitOk;
}
