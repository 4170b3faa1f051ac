// ConsoleScan.cpp: WyConsoleScan.
#include "ConsoleScan.h"

#include "ConsoleStop.h"
#include "EngineHandle.h"
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "HostRules.h"
#include "ItemChoice.h"
#include "ScanSession.h"

namespace WyConsoleScan {

namespace {

void Say(const std::wstring& text) { CHostOutput::Err().Line(L"wytrace: " + text); }

}  // namespace

bool OpenEngine(CEngineHandle& engine) {
    if (engine.Open()) return true;
    Say(L"cannot use the engine " + engine.Path() + L" (" + engine.FailureText() + L")");
    return false;
}

bool LoadRules(ITraceItemMgr* mgr, const CHostArgs& args, std::wstring* path) {
    std::vector<WyRulesChecker::Problem> problems;
    if (WyHostRules::Load(mgr, args.m_strRules, path, &problems)) return true;
    ReportProblems(*path, problems);
    Say(WyHostRules::RefusalText(*path, problems));
    return false;
}

size_t ReportProblems(const std::wstring& path,
                      const std::vector<WyRulesChecker::Problem>& problems) {
    size_t errors = 0;
    for (const WyRulesChecker::Problem& problem : problems) {
        errors += problem.error ? 1 : 0;
        CHostOutput::Err().Line(WyRulesChecker::ReportLine(path, problem));
    }
    return errors;
}

int TakeRunLock(CRunLock& lock, CRunLock::Pass pass, const CHostArgs& args) {
    CConsoleStop stop;
    switch (lock.Take(pass, !args.m_bNoWait, stop.Event(), Say)) {
    case CRunLock::Result::kTaken:
        return kExitOk;
    case CRunLock::Result::kBusy:
        Say(CRunLock::Holder() + L"; --no-wait: nothing was scanned or removed");
        return kExitFailed;
    case CRunLock::Result::kStopped:
        Say(L"stopped while waiting; nothing was scanned or removed");
        return kExitStopped;
    default:
        Say(lock.FailureText());
        return kExitFailed;
    }
}

int LoadAndScan(CEngineHandle& engine, const CHostArgs& args, ScanOutcome* out,
                const std::vector<std::wstring>* exactItems) {
    if (!OpenEngine(engine)) return kExitFailed;
    ITraceItemMgr* mgr = engine.Mgr();
    if (!LoadRules(mgr, args, &out->rulesPath)) return kExitFailed;
    TraceNode* root = nullptr;
    mgr->GetRootNode(&root);
    if (!root) return kExitFailed;
    WyItemChoice::Choice choice;
    std::wstring error;
    const bool chosen = exactItems ? WyItemChoice::SelectExact(*root, *exactItems, &choice, &error)
                                   : WyItemChoice::Select(*root, args.m_vecItems, args.m_bAll,
                                                          &choice, &error);
    if (!chosen) {
        Say(error);
        return kExitUsage;
    }
    out->items = choice.items;
    out->leftOut = choice.leftOut;
    if (!WyScanFlow::Prepare(*root, out, &error)) {
        Say(error + L"; nothing was scanned or removed");
        return kExitFailed;
    }
    for (const std::wstring& notice : out->notices) Say(notice);

    CScanSession session(mgr);
    if (!session.Run(CScanSession::kScan, WyScanFlow::Names(out->items))) {
        Say(L"the scan could not start");
        return kExitFailed;
    }
    WyScanFlow::Conclude(mgr, session.Stopped(), true, out);
    return kExitOk;
}

void PrintNotices(const ScanOutcome& scan) {
    CHostOutput& out = CHostOutput::Out();
    const std::wstring held = WyScanFlow::HeldBackSentence(scan);
    if (!held.empty()) out.Line(held);
    const std::wstring absent = WyScanFlow::AbsentSentence(scan);
    if (!absent.empty()) out.Line(absent);
    const std::wstring leftOut = WyScanFlow::LeftOutSentence(scan);
    if (!leftOut.empty()) out.Line(leftOut);
}

}  // namespace WyConsoleScan
