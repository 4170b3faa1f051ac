// CmdScan.cpp: "wytrace scan": find the traces of the items and show them; the listing is
// recorded as the last scan (for "clean --keep ITEM:INDEX"), and --save writes the plan that
// "clean --plan" cleans exactly.
#include "ConsoleScan.h"
#include "EngineHandle.h"
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostJson.h"
#include "HostOutput.h"
#include "LastScan.h"
#include "ScanFlow.h"
#include "TracePlan.h"

namespace {

void WriteJson(const ScanOutcome& scan, const std::wstring& plan) {
    WyHostJson::Value json;
    json["rules"] = scan.rulesPath;
    json["stopped"] = scan.stopped;
    json["notice"] = WyScanFlow::HeldBackSentence(scan);
    json["notices"] = WyHostJson::Value::array();
    for (const std::wstring& notice : scan.notices) json["notices"].push_back(notice);
    json["left_out"] = WyHostJson::Value::array();
    for (const std::wstring& name : scan.leftOut) json["left_out"].push_back(name);
    json["absent"] = WyHostJson::Value::array();
    for (const std::wstring& name : scan.absent) json["absent"].push_back(name);
    if (!scan.olderThan.empty()) json["older_than"] = scan.olderThan;
    if (!plan.empty()) json["plan"] = plan;
    json["items"] = WyTraceResults::ItemsJson(scan.results);
    json["total"] = WyTraceResults::TotalsJson(scan.results);
    CHostOutput::Out().Line(FromUtf8(WyHostJson::Dump(json)));
}

void PrintText(const ScanOutcome& scan, const CHostArgs& args, bool planSaved) {
    CHostOutput& out = CHostOutput::Out();
    WyConsoleScan::PrintNotices(scan);
    out.Lines(WyTraceResults::TableLines(scan.results));
    if (args.ListingDetail() != Detail::kQuiet) {
        out.Line(L"");
        out.Line(L"Traces (clean --keep ITEM:INDEX or ITEM:GLOB leaves one in place):");
        out.Lines(WyTraceResults::TraceLines(scan.results, args.ListingDetail()));
    }
    out.Line(WyTraceResults::FoundSummary(scan.results));
    if (planSaved)
        out.Line(L"Plan saved to " + args.m_strSave + L"; wytrace clean --plan " + args.m_strSave +
                 L" removes exactly these.");
    if (scan.stopped) out.Line(L"(stopped before the end)");
}

// A stopped scan --save: no plan, and none of an earlier scan left to be taken for this one.
void NoPlanWritten(const std::wstring& path) {
    bool removed = false;
    std::wstring error;
    std::wstring said = L"wytrace: the scan was stopped; no plan written";
    if (!WyTracePlan::RemoveOlder(path, &removed, &error))
        said += L"; " + error;
    else if (removed)
        said += L" (the older plan " + path + L" was removed)";
    CHostOutput::Err().Line(said);
}

}  // namespace

int RunScan(const CHostArgs& args) {
    CRunLock lock;
    int status = WyConsoleScan::TakeRunLock(lock, CRunLock::Pass::kScan, args);
    if (status == kExitStopped && !args.m_strSave.empty()) NoPlanWritten(args.m_strSave);
    if (status != kExitOk) return status;
    CEngineHandle engine;
    ScanOutcome scan;
    scan.olderThan = args.m_strOlderThan;
    status = WyConsoleScan::LoadAndScan(engine, args, &scan);
    if (status != kExitOk) return status;
    WyScanFlow::ApplyOlderThan(engine.Mgr(), args.m_llOlderThanSeconds, &scan);
    bool planSaved = false;
    if (!args.m_strSave.empty()) {
        std::wstring error;
        if (scan.stopped) {
            NoPlanWritten(args.m_strSave);
        } else if (!WyTracePlan::Save(args.m_strSave, scan.rulesPath, scan.olderThan, scan.results,
                                      &error)) {
            CHostOutput::Err().Line(L"wytrace: " + error);
            return kExitFailed;
        } else {
            planSaved = true;
        }
    }
    std::wstring error;
    if (!WyLastScan::Save(scan.rulesPath, scan.results, &error))
        CHostOutput::Err().Line(L"wytrace: warning: " + error + L"; clean --keep ITEM:INDEX will not know it");
    if (args.m_bJson)
        WriteJson(scan, planSaved ? args.m_strSave : std::wstring());
    else
        PrintText(scan, args, planSaved);
    return scan.stopped ? kExitStopped : kExitOk;
}
