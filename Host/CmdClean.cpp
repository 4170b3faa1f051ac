// CmdClean.cpp: "wytrace clean": scan, keep what was asked to stay, confirm, remove the rest,
// and show what was removed.
#include <windows.h>

#include <string>

#include "EngineHandle.h"
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "JsonWriter.h"
#include "ScanFlow.h"
#include "ScanSession.h"
#include "TraceFormat.h"

namespace {

// One line of the user's answer from stdin (console or pipe); empty at end of input.
std::wstring ReadAnswer() {
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0, done = 0;
    if (::GetConsoleMode(in, &mode)) {
        wchar_t buffer[64] = {};
        if (!::ReadConsoleW(in, buffer, 63, &done, nullptr)) return std::wstring();
        return std::wstring(buffer, done);
    }
    std::string line;
    char c = 0;
    while (line.size() < 64 && ::ReadFile(in, &c, 1, &done, nullptr) && done == 1 && c != '\n')
        line.push_back(c);
    return FromUtf8(line);
}

bool Confirmed(size_t count) {
    CHostOutput::Err().Write(L"Remove the " + std::to_wstring(count) +
                             L" selected traces? [y/N] ");
    std::wstring answer = ReadAnswer();
    DWORD mode = 0;
    // A piped answer is not echoed: end the prompt's line ourselves.
    if (!::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode)) CHostOutput::Err().Write(L"\n");
    while (!answer.empty() && (answer.back() == L'\r' || answer.back() == L'\n' ||
                               answer.back() == L' '))
        answer.pop_back();
    return answer == L"y" || answer == L"Y" || answer == L"yes" || answer == L"YES";
}

// Deselects every --keep ITEM:INDEX; false (with a message) for a trace that does not exist.
bool ApplyKeeps(ITraceItemMgr* mgr, const CHostArgs& args) {
    for (const auto& keep : args.m_vecKeep) {
        if (mgr->SetTraceDataChecked(keep.first, keep.second, FALSE)) continue;
        CHostOutput::Err().Line(L"wytrace: --keep " + keep.first + L":" +
                                std::to_wstring(keep.second) + L": no such trace");
        return false;
    }
    return true;
}

size_t SelectedCount(const std::vector<ItemResult>& results) {
    size_t count = 0;
    for (const ItemResult& item : results)
        for (const auto& trace : item.traces)
            if (trace.second->m_bCheck) ++count;
    return count;
}

void WriteJson(const ScanOutcome& scan, const std::vector<ItemResult>& removed, bool cleaned,
               bool stopped) {
    CJsonWriter json;
    json.BeginObject();
    json.Key(L"rules").String(scan.rulesPath);
    json.Key(L"cleaned").Bool(cleaned);
    json.Key(L"stopped").Bool(stopped);
    json.Key(L"scanned");
    WyTraceResults::WriteJson(json, scan.results);
    json.Key(L"removed");
    WyTraceResults::WriteJson(json, removed);
    json.Key(L"total_removed").BeginObject();
    WyTraceResults::WriteJsonTotals(json, WyTraceResults::Total(removed));
    json.EndObject();
    json.EndObject();
    CHostOutput::Out().Line(FromUtf8(json.Text()));
}

}  // namespace

int RunClean(const CHostArgs& args) {
    CEngineHandle engine;
    ScanOutcome scan;
    int status = WyScanFlow::LoadAndScan(engine, args, &scan);
    if (status != kExitOk) return status;
    ITraceItemMgr* mgr = engine.Mgr();
    CHostOutput& out = CHostOutput::Out();
    if (scan.stopped) {
        CHostOutput::Err().Line(L"wytrace: the scan was stopped; nothing removed");
        if (args.m_bJson) WriteJson(scan, {}, false, true);
        return kExitStopped;
    }
    if (!ApplyKeeps(mgr, args)) return kExitUsage;

    const size_t selected = SelectedCount(scan.results);
    if (!args.m_bJson) {
        WyTraceResults::PrintTable(scan.results);
        out.Line(std::to_wstring(selected) + L" traces selected");
    }
    if (selected == 0 || (!args.m_bYes && !Confirmed(selected))) {
        CHostOutput::Err().Line(selected == 0 ? L"nothing to remove" : L"nothing removed");
        if (args.m_bJson) WriteJson(scan, {}, false, false);
        return selected == 0 ? kExitOk : kExitFailed;
    }

    CScanSession session(mgr);
    if (!session.Run(CScanSession::kClean, WyScanFlow::Names(scan.items))) {
        CHostOutput::Err().Line(L"wytrace: the clean could not start");
        return kExitFailed;
    }
    const std::vector<ItemResult> removed = WyTraceResults::Removed(scan.results);
    if (args.m_bJson) {
        WriteJson(scan, removed, true, session.Stopped());
    } else {
        out.Line(L"");
        out.Line(L"Removed:");
        WyTraceResults::PrintTable(removed);
        WyTraceResults::PrintTraces(removed);
        if (session.Stopped()) out.Line(L"(stopped before the end)");
        if (WyTraceFormat::Get(WyTraceResults::Total(removed), L"regcount") > 0)
            out.Line(L"Registry values removed can be written back with: wytrace restore");
    }
    return session.Stopped() ? kExitStopped : kExitOk;
}
