// CmdClean.cpp: "wytrace clean": scan, leave in place what the plan, --keep and the keep list
// say, confirm, remove the rest, then say what was removed and what is still there, and why.
#include <windows.h>

#include <set>
#include <string>

#include "EngineHandle.h"
#include "HostArgs.h"
#include "HostAsk.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "InUseNotice.h"
#include "JsonWriter.h"
#include "ScanFlow.h"
#include "ScanSession.h"
#include "TraceFormat.h"
#include "TracePlan.h"
#include "WyTraceVocabulary.h"

namespace {

// What the run knows beyond the scan: the plan's traces that are gone already.
struct CleanRun {
    ScanOutcome scan;
    bool withPlan = false;
    std::vector<std::wstring> goneAlready;  // descriptions of plan traces not found again
};

// Leaves alone every trace the plan does not hold, and notes the plan's traces not found.
void ApplyPlan(ITraceItemMgr* mgr, const WyTracePlan::Plan& plan, CleanRun* run) {
    std::set<std::wstring> found;
    for (ItemResult& item : run->scan.results) {
        std::set<std::wstring> planned;
        for (const WyTracePlan::PlanTrace& trace : plan.traces.at(item.node->m_strName))
            planned.insert(trace.identity);
        for (TraceEntry& entry : item.traces) {
            const std::wstring identity = WyTracePlan::Identity(item.node->m_strName, *entry.trace);
            found.insert(identity);
            if (planned.count(identity) || entry.kept) continue;  // kept: the keep list's
            WyScanFlow::Keep(mgr, item, &entry);
            entry.reason = L"new since the plan";
        }
    }
    for (const std::wstring& item : plan.items)
        for (const WyTracePlan::PlanTrace& trace : plan.traces.at(item))
            if (!found.count(trace.identity)) run->goneAlready.push_back(trace.description);
}

// --keep rules: an index that names no trace is an error, a wildcard that covers none a note.
bool ApplyArgKeeps(ITraceItemMgr* mgr, const CHostArgs& args, std::vector<ItemResult>* results) {
    const std::vector<size_t> covered = WyScanFlow::ApplyKeeps(mgr, args.m_vecKeep, results);
    for (size_t i = 0; i < covered.size(); ++i) {
        if (covered[i]) continue;
        const CKeepPattern& keep = args.m_vecKeep[i];
        if (keep.IsIndex()) {
            CHostOutput::Err().Line(L"wytrace: --keep " + keep.Text() + L": no such trace");
            return false;
        }
        CHostOutput::Err().Line(L"wytrace: --keep " + keep.Text() + L" matched no trace");
    }
    return true;
}

int Prepare(CEngineHandle& engine, const CHostArgs& args, CleanRun* run) {
    if (args.m_strPlan.empty()) return WyScanFlow::LoadAndScan(engine, args, &run->scan);
    if (!args.m_vecItems.empty() || args.m_bAll) {
        CHostOutput::Err().Line(L"wytrace clean: --plan takes its items from the plan");
        return kExitUsage;
    }
    WyTracePlan::Plan plan;
    std::wstring error;
    if (!WyTracePlan::Load(args.m_strPlan, &plan, &error)) {
        CHostOutput::Err().Line(L"wytrace: " + error);
        return kExitFailed;
    }
    CHostArgs planArgs = args;
    if (planArgs.m_strRules.empty()) planArgs.m_strRules = plan.rules;
    int status = WyScanFlow::LoadAndScan(engine, planArgs, &run->scan, &plan.items);
    if (status != kExitOk) return status;
    run->withPlan = true;
    ApplyPlan(engine.Mgr(), plan, run);
    return kExitOk;
}

void WriteJson(const CleanRun& run, bool cleaned, bool stopped) {
    const ScanOutcome& scan = run.scan;
    const std::vector<ItemResult> removed = WyTraceResults::WithFate(scan.results, TraceFate::kRemoved);
    CJsonWriter json;
    json.BeginObject();
    json.Key(L"rules").String(scan.rulesPath);
    json.Key(L"cleaned").Bool(cleaned);
    json.Key(L"stopped").Bool(stopped);
    json.Key(L"notice").String(scan.heldBack);
    if (run.withPlan) {
        json.Key(L"gone_already").BeginArray();
        for (const std::wstring& trace : run.goneAlready) json.String(trace);
        json.EndArray();
    }
    json.Key(L"scanned");
    WyTraceResults::WriteJson(json, scan.results);
    json.Key(L"removed");
    WyTraceResults::WriteJson(json, removed);
    json.Key(L"total_removed").BeginObject();
    WyTraceResults::WriteJsonTotals(json, removed);
    json.EndObject();
    json.Key(L"left_in_place").Number(WyTraceResults::Count(scan.results, TraceFate::kLeft));
    json.Key(L"kept").Number(WyTraceResults::Count(scan.results, TraceFate::kKept));
    if (cleaned) json.Key(L"summary").String(WyTraceResults::CleanSummary(scan.results));
    json.EndObject();
    CHostOutput::Out().Line(FromUtf8(json.Text()));
}

void PrintGoneAlready(const CleanRun& run, Detail detail) {
    if (run.goneAlready.empty()) return;
    CHostOutput& out = CHostOutput::Out();
    out.Line(std::to_wstring(run.goneAlready.size()) +
             L" traces of the plan are gone already:");
    if (detail == Detail::kQuiet) return;
    for (size_t i = 0; i < run.goneAlready.size(); ++i) {
        if (detail == Detail::kFirstTen && i == WyTraceResults::kFirstTraces) {
            out.Line(L"  \x2026 and " + std::to_wstring(run.goneAlready.size() - i) + L" more");
            break;
        }
        out.Line(L"  " + run.goneAlready[i]);
    }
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

}  // namespace

int RunClean(const CHostArgs& args) {
    CEngineHandle engine;
    CleanRun run;
    int status = Prepare(engine, args, &run);
    if (status != kExitOk) return status;
    ITraceItemMgr* mgr = engine.Mgr();
    ScanOutcome& scan = run.scan;
    if (scan.stopped) {
        CHostOutput::Err().Line(L"wytrace: the scan was stopped; nothing removed");
        if (args.m_bJson) WriteJson(run, false, true);
        return kExitStopped;
    }
    if (!ApplyArgKeeps(mgr, args, &scan.results)) return kExitUsage;

    const size_t selected = WyTraceResults::SelectedCount(scan.results);
    if (!args.m_bJson) {
        WyScanFlow::PrintNotices(scan);
        PrintGoneAlready(run, args.ListingDetail());
        WyTraceResults::PrintTable(scan.results);
        WyInUse::Print(scan.results);
        if (args.m_bDetails) WyTraceResults::PrintTraces(scan.results, Detail::kAll);
        CHostOutput::Out().Line(std::to_wstring(selected) + L" traces selected");
    }
    const std::wstring question = L"Remove the " + std::to_wstring(selected) + L" selected traces?";
    // An item another program holds could not be read: its traces are still there.
    const bool inUse = WyInUse::Any(scan.results);
    if (selected == 0 || (!args.m_bYes && !WyHostAsk::AskYes(question))) {
        CHostOutput::Err().Line(selected == 0 ? L"nothing to remove" : L"nothing removed");
        if (args.m_bJson) WriteJson(run, false, false);
        if (selected == 0) return inUse ? kExitPartial : kExitOk;
        return kExitFailed;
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
    if (session.Stopped()) return kExitStopped;
    return WyTraceResults::Count(scan.results, TraceFate::kLeft) || inUse ? kExitPartial : kExitOk;
}
