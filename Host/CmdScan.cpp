// CmdScan.cpp: "wytrace scan": find the traces of the items and show them; --save writes the
// plan that "clean --plan" cleans exactly.
#include "EngineHandle.h"
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "HostJson.h"
#include "ScanFlow.h"
#include "TraceFormat.h"
#include "TracePlan.h"
#include "WyTraceVocabulary.h"

namespace {

void WriteJson(const ScanOutcome& scan, const std::wstring& plan) {
    WyHostJson::Value json;
    json["rules"] = scan.rulesPath;
    json["stopped"] = scan.stopped;
    json["notice"] = scan.heldBack;
    json["left_out"] = WyHostJson::Value::array();
    for (const std::wstring& name : scan.leftOut) json["left_out"].push_back(name);
    if (!plan.empty()) json["plan"] = plan;
    json["items"] = WyTraceResults::ItemsJson(scan.results);
    json["total"] = WyTraceResults::TotalsJson(scan.results);
    CHostOutput::Out().Line(FromUtf8(WyHostJson::Dump(json)));
}

void PrintText(const ScanOutcome& scan, const CHostArgs& args) {
    CHostOutput& out = CHostOutput::Out();
    WyScanFlow::PrintNotices(scan);
    WyTraceResults::PrintTable(scan.results);
    if (args.ListingDetail() != Detail::kQuiet) {
        out.Line(L"");
        out.Line(L"Traces (clean --keep ITEM:INDEX or ITEM:GLOB leaves one in place):");
        WyTraceResults::PrintTraces(scan.results, args.ListingDetail());
    }
    const size_t traces = WyTraceResults::TraceCount(scan.results);
    const TraceStatMap total = WyTraceResults::Total(scan.results);
    std::wstring summary = L"Found " + std::to_wstring(traces) + L" traces, " +
                           WyTraceFormat::HumanSize(WyTraceFormat::Get(total, TraceField::kFileSize));
    const size_t kept = WyTraceResults::KeptCount(scan.results);
    if (kept) summary += L"; " + std::to_wstring(kept) + L" kept by the keep list";
    out.Line(summary + L".");
    if (!args.m_strSave.empty())
        out.Line(L"Plan saved to " + args.m_strSave + L"; wytrace clean --plan " + args.m_strSave +
                 L" removes exactly these.");
    if (scan.stopped) out.Line(L"(stopped before the end)");
}

}  // namespace

int RunScan(const CHostArgs& args) {
    CEngineHandle engine;
    ScanOutcome scan;
    int status = WyScanFlow::LoadAndScan(engine, args, &scan);
    if (status != kExitOk) return status;
    if (!args.m_strSave.empty()) {
        std::wstring error;
        if (scan.stopped) {
            CHostOutput::Err().Line(L"wytrace: the scan was stopped; no plan written");
        } else if (!WyTracePlan::Save(args.m_strSave, scan.rulesPath, scan.results, &error)) {
            CHostOutput::Err().Line(L"wytrace: " + error);
            return kExitFailed;
        }
    }
    if (args.m_bJson)
        WriteJson(scan, scan.stopped ? std::wstring() : args.m_strSave);
    else
        PrintText(scan, args);
    return scan.stopped ? kExitStopped : kExitOk;
}
