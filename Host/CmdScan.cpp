// CmdScan.cpp: "wytrace scan": find the traces of the items and show them; --save writes the
// plan that "clean --plan" cleans exactly.
#include "EngineHandle.h"
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "InUseNotice.h"
#include "JsonWriter.h"
#include "ScanFlow.h"
#include "TraceFormat.h"
#include "TracePlan.h"
#include "WyTraceVocabulary.h"

namespace {

void WriteJson(const ScanOutcome& scan, const std::wstring& plan) {
    CJsonWriter json;
    json.BeginObject();
    json.Key(L"rules").String(scan.rulesPath);
    json.Key(L"stopped").Bool(scan.stopped);
    json.Key(L"notice").String(scan.heldBack);
    json.Key(L"left_out").BeginArray();
    for (const std::wstring& name : scan.leftOut) json.String(name);
    json.EndArray();
    json.Key(L"absent").BeginArray();
    for (const std::wstring& name : scan.absent) json.String(name);
    json.EndArray();
    if (!plan.empty()) json.Key(L"plan").String(plan);
    json.Key(L"items");
    WyTraceResults::WriteJson(json, scan.results);
    json.Key(L"total").BeginObject();
    WyTraceResults::WriteJsonTotals(json, scan.results);
    json.EndObject();
    json.EndObject();
    CHostOutput::Out().Line(FromUtf8(json.Text()));
}

void PrintText(const ScanOutcome& scan, const CHostArgs& args) {
    CHostOutput& out = CHostOutput::Out();
    WyScanFlow::PrintNotices(scan);
    WyTraceResults::PrintTable(scan.results);
    WyInUse::Print(scan.results);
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
