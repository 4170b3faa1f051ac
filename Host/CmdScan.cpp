// CmdScan.cpp: "wytrace scan": find the traces of the items and show them.
#include "EngineHandle.h"
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "JsonWriter.h"
#include "ScanFlow.h"

int RunScan(const CHostArgs& args) {
    CEngineHandle engine;
    ScanOutcome scan;
    int status = WyScanFlow::LoadAndScan(engine, args, &scan);
    if (status != kExitOk) return status;

    if (args.m_bJson) {
        CJsonWriter json;
        json.BeginObject();
        json.Key(L"rules").String(scan.rulesPath);
        json.Key(L"stopped").Bool(scan.stopped);
        json.Key(L"items");
        WyTraceResults::WriteJson(json, scan.results);
        json.Key(L"total").BeginObject();
        WyTraceResults::WriteJsonTotals(json, WyTraceResults::Total(scan.results));
        json.EndObject();
        json.EndObject();
        CHostOutput::Out().Line(FromUtf8(json.Text()));
    } else {
        WyTraceResults::PrintTable(scan.results);
        CHostOutput::Out().Line(L"");
        CHostOutput::Out().Line(L"Traces (ITEM:INDEX for clean --keep):");
        WyTraceResults::PrintTraces(scan.results);
        if (scan.stopped) CHostOutput::Out().Line(L"(stopped before the end)");
    }
    return scan.stopped ? kExitStopped : kExitOk;
}
