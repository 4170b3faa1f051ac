// CmdClean.cpp: "wytrace clean": scan, leave in place what the plan, --keep, --older-than and
// the keep list say, confirm, remove the rest, then say what was removed and what is still
// there, and why.
#include <windows.h>

#include <string>

#include "EngineHandle.h"
#include "HostArgs.h"
#include "HostAsk.h"
#include "HostCommand.h"
#include "HostJson.h"
#include "HostOutput.h"
#include "IndexKeeps.h"
#include "OlderThan.h"
#include "ScanFlow.h"
#include "ScanSession.h"
#include "TraceFormat.h"
#include "TracePlan.h"
#include "WyTraceVocabulary.h"

namespace {

// What the run knows beyond the scan: what became of the plan's traces.
struct CleanRun {
    ScanOutcome scan;
    bool withPlan = false;
    WyTracePlan::Outcome plan;
};

int Prepare(CEngineHandle& engine, const CHostArgs& args, CleanRun* run) {
    if (args.m_strPlan.empty()) {
        run->scan.olderThan = args.m_strOlderThan;
        const int status = WyScanFlow::LoadAndScan(engine, args, &run->scan);
        if (status == kExitOk) WyScanFlow::ApplyOlderThan(engine.Mgr(), args.m_llOlderThanSeconds, &run->scan);
        return status;
    }
    if (!args.m_vecItems.empty() || args.m_bAll || !args.m_strOlderThan.empty()) {
        CHostOutput::Err().Line(L"wytrace clean: --plan takes its items and --older-than from the plan");
        return kExitUsage;
    }
    WyTracePlan::Plan plan;
    std::wstring error;
    long long olderThan = 0;
    if (!WyTracePlan::Load(args.m_strPlan, &plan, &error)) {
        CHostOutput::Err().Line(L"wytrace: " + error);
        return kExitFailed;
    }
    if (!plan.olderThan.empty() && !WyOlderThan::Parse(plan.olderThan, &olderThan)) {
        CHostOutput::Err().Line(L"wytrace: " + args.m_strPlan + L" has an --older-than of " +
                                plan.olderThan + L", which is no age");
        return kExitFailed;
    }
    CHostArgs planArgs = args;
    if (planArgs.m_strRules.empty()) planArgs.m_strRules = plan.rules;
    run->scan.olderThan = plan.olderThan;
    int status = WyScanFlow::LoadAndScan(engine, planArgs, &run->scan, &plan.items);
    if (status != kExitOk) return status;
    WyScanFlow::ApplyOlderThan(engine.Mgr(), olderThan, &run->scan);
    run->withPlan = true;
    WyTracePlan::Apply(engine.Mgr(), plan, &run->scan.results, &run->plan);
    return kExitOk;
}

// --keep rules: each must keep something of this run, or nothing is removed (a typo in a keep
// must not let the clean take what the user meant to keep).
bool ApplyArgKeeps(ITraceItemMgr* mgr, const CHostArgs& args, const std::wstring& rules,
                   std::vector<ItemResult>* results) {
    std::wstring error;
    std::vector<size_t> covered;
    if (!WyIndexKeeps::Apply(mgr, args.m_vecKeep, rules, results, &covered, &error)) {
        CHostOutput::Err().Line(L"wytrace: " + error + L"; nothing was removed");
        return false;
    }
    for (size_t i = 0; i < covered.size(); ++i) {
        if (covered[i]) continue;
        CHostOutput::Err().Line(L"wytrace: --keep " + args.m_vecKeep[i].Text() +
                                L" matched no trace of this clean; nothing was removed");
        return false;
    }
    return true;
}

WyHostJson::Value TextArray(const std::vector<std::wstring>& texts) {
    WyHostJson::Value array = WyHostJson::Value::array();
    for (const std::wstring& text : texts) array.push_back(text);
    return array;
}

void WriteJson(const CleanRun& run, bool cleaned, bool stopped) {
    const ScanOutcome& scan = run.scan;
    const std::vector<ItemResult> removed = WyTraceResults::WithFate(scan.results, TraceFate::kRemoved);
    WyHostJson::Value json;
    json["rules"] = scan.rulesPath;
    json["cleaned"] = cleaned;
    json["stopped"] = stopped;
    json["notice"] = WyScanFlow::HeldBackSentence(scan);
    json["notices"] = TextArray(scan.notices);
    if (!scan.olderThan.empty()) json["older_than"] = scan.olderThan;
    if (run.withPlan) {
        json["gone_already"] = TextArray(run.plan.goneAlready);
        json["not_offered"] = TextArray(run.plan.notOffered);
        json["changed_since_plan"] = TextArray(run.plan.changed);
    }
    json["scanned"] = WyTraceResults::ItemsJson(scan.results);
    json["removed"] = WyTraceResults::ItemsJson(removed);
    json["total_removed"] = WyTraceResults::TotalsJson(removed);
    json["left_in_place"] = WyTraceResults::Count(scan.results, TraceFate::kLeft);
    json["kept"] = WyTraceResults::Count(scan.results, TraceFate::kKept);
    json["unread_items"] = WyTraceResults::InUseItems(scan.results);
    if (cleaned) json["summary"] = WyTraceResults::CleanSummary(scan.results);
    CHostOutput::Out().Line(FromUtf8(WyHostJson::Dump(json)));
}

// "N traces of the plan LEAD:" (one's lead for a single trace) and the first ten of them (or all
// with --details).
void PrintPlanList(const std::vector<std::wstring>& traces, const wchar_t* one, const wchar_t* many,
                   Detail detail) {
    if (traces.empty()) return;
    CHostOutput& out = CHostOutput::Out();
    out.Line(WyTraceFormat::Plural(traces.size(), L"trace", L"traces") + L" of the plan " +
             (traces.size() == 1 ? one : many) + L":");
    if (detail == Detail::kQuiet) return;
    for (size_t i = 0; i < traces.size(); ++i) {
        if (detail == Detail::kFirstTen && i == WyTraceResults::kFirstTraces) {
            out.Line(L"  \x2026 and " + std::to_wstring(traces.size() - i) + L" more");
            break;
        }
        out.Line(L"  " + traces[i]);
    }
}

void PrintPlanOutcome(const WyTracePlan::Outcome& plan, Detail detail) {
    PrintPlanList(plan.goneAlready, L"is gone already", L"are gone already", detail);
    PrintPlanList(plan.notOffered, L"was not offered by this scan (held back, passed over or in use) and stays",
                  L"were not offered by this scan (held back, passed over or in use) and stay", detail);
    PrintPlanList(plan.changed, L"changed since (another file or value now) and stays",
                  L"changed since (other files or values now) and stay", detail);
}

void PrintOutcome(const CleanRun& run, const CHostArgs& args, bool stopped) {
    CHostOutput& out = CHostOutput::Out();
    const std::vector<ItemResult>& results = run.scan.results;
    out.Line(L"");
    out.Line(L"Removed:");
    const std::vector<ItemResult> removed = WyTraceResults::WithFate(results, TraceFate::kRemoved);
    WyTraceResults::PrintTable(removed);
    if (args.m_bDetails) WyTraceResults::PrintTraces(removed, Detail::kAll);
    if (WyTraceResults::Count(results, TraceFate::kLeft)) {
        out.Line(L"Left in place:");
        WyTraceResults::PrintTraces(WyTraceResults::WithFate(results, TraceFate::kLeft),
                                    args.m_bQuiet ? Detail::kFirstTen : Detail::kAll);
    }
    if (stopped) out.Line(L"(stopped before the end)");
    out.Line(WyTraceResults::CleanSummary(results));
    if (WyTraceFormat::Get(WyTraceResults::Total(removed), TraceField::kRegCount) > 0)
        out.Line(L"Registry values removed can be written back with: wytrace restore");
}

int ExitOf(const CleanRun& run, bool stopped) {
    if (stopped) return kExitStopped;
    const std::vector<ItemResult>& results = run.scan.results;
    return WyTraceResults::Count(results, TraceFate::kLeft) || WyTraceResults::InUseItems(results)
               ? kExitPartial
               : kExitOk;
}

}  // namespace

int RunClean(const CHostArgs& args) {
    CRunLock lock;
    int status = WyScanFlow::TakeRunLock(lock, CRunLock::Pass::kClean, args);
    if (status != kExitOk) return status;
    CEngineHandle engine;
    CleanRun run;
    status = Prepare(engine, args, &run);
    if (status != kExitOk) return status;
    ITraceItemMgr* mgr = engine.Mgr();
    ScanOutcome& scan = run.scan;
    if (scan.stopped) {
        CHostOutput::Err().Line(L"wytrace: the scan was stopped; nothing removed");
        if (args.m_bJson) WriteJson(run, false, true);
        return kExitStopped;
    }
    if (!ApplyArgKeeps(mgr, args, scan.rulesPath, &scan.results)) return kExitUsage;

    const size_t selected = WyTraceResults::SelectedCount(scan.results);
    if (!args.m_bJson) {
        WyScanFlow::PrintNotices(scan);
        PrintPlanOutcome(run.plan, args.ListingDetail());
        WyTraceResults::PrintTable(scan.results);
        if (args.m_bDetails) WyTraceResults::PrintTraces(scan.results, Detail::kAll);
        CHostOutput::Out().Line(WyTraceFormat::Plural(selected, L"trace", L"traces") + L" selected");
    }
    const std::wstring question =
        L"Remove the " + WyTraceFormat::Plural(selected, L"selected trace", L"selected traces") + L"?";
    if (selected == 0 || (!args.m_bYes && !WyHostAsk::AskYes(question))) {
        std::wstring said = selected == 0 ? L"nothing to remove" : L"nothing removed";
        if (const size_t unread = WyTraceResults::InUseItems(scan.results))
            said += L"; " + WyTraceFormat::Plural(unread, L"item", L"items") + L" could not be read (in use)";
        CHostOutput::Err().Line(said);
        if (args.m_bJson) WriteJson(run, false, false);
        return selected == 0 ? ExitOf(run, false) : kExitOk;
    }

    CScanSession session(mgr);
    if (!session.Run(CScanSession::kClean, WyScanFlow::Names(scan.items))) {
        CHostOutput::Err().Line(L"wytrace: the clean could not start");
        return kExitFailed;
    }
    WyTraceResults::JudgeClean(&scan.results);
    if (args.m_bJson)
        WriteJson(run, true, session.Stopped());
    else
        PrintOutcome(run, args, session.Stopped());
    return ExitOf(run, session.Stopped());
}
