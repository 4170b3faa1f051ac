// StoppedCleanBench.cpp: the stopped-clean benchmark (bench/run-stopped-clean drives it). The
// engine scans a tree of files (one item, one file atom), starts the clean and is stopped
// half-way, as Ctrl+C stops the console host; then the host's own check of what is left
// (WyTraceResults::JudgeClean, one listing a folder) runs over every handled trace. Beside them:
// the platform's floor of that check (a bare listing of every folder of the tree) and the check
// it replaces (GetFileAttributesW on each handled trace's path), timed on a sample of the
// handled traces and scaled to all of them.
//   StoppedCleanBench DIR [SAMPLE]
// Prints one line of "key=value" fields.
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "FinalPath.h"
#include "BenchKit.h"
#include "TraceMgr/TraceItemMgr.h"
#include "TraceResults.h"
#include "WyTraceVocabulary.h"

namespace {

using WyBench::Clock;
using WyBench::ToUtf8;

const wchar_t kItemName[] = L"stopfiles";
const DWORD kPassTimeoutMs = 30 * 60 * 1000;

std::string Rules(const std::wstring& dir) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><trace><filters><filter "
           "name=\"stopunused\" column=\"filename\" relation=\"is\" value=\"x\" "
           "action=\"exclude\"/></filters><tree>"
           "<node name=\"stopgroup\" type=\"group\"><title>Bench</title><iconurl>i.png</iconurl>"
           "<node name=\"stopfiles\" type=\"item\" recommend=\"true\"><title>Files</title>"
           "<iconurl>i.png</iconurl><atom type=\"file\" path=\"" + ToUtf8(dir) +
           "\"/></node></node></tree></trace>";
}

// Every folder of the tree listed once, bare.
double ListingFloor(const std::wstring& dir, unsigned long long* files) {
    const Clock::time_point start = Clock::now();
    WIN32_FIND_DATAW data;
    HANDLE top = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (top == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || data.cFileName[0] == L'.')
            continue;
        WIN32_FIND_DATAW inner;
        HANDLE find = FindFirstFileExW((dir + L"\\" + data.cFileName + L"\\*").c_str(),
                                       FindExInfoBasic, &inner, FindExSearchNameMatch, nullptr,
                                       FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            if (!(inner.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++*files;
        } while (FindNextFileW(find, &inner));
        FindClose(find);
    } while (FindNextFileW(top, &data));
    FindClose(top);
    return WyBench::SecondsSince(start);
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) {
        fprintf(stderr, "usage: StoppedCleanBench DIR [SAMPLE]\n");
        return 2;
    }
    const std::wstring dir = argv[1];
    const size_t sample = argc > 2 ? wcstoul(argv[2], nullptr, 10) : 2000;
    WyBench::ForgetLastRun();

    CTraceItemMgr* engine = new CTraceItemMgr();
    ITraceItemMgr* mgr = nullptr;
    if (engine->AsHostInterface()->QueryInterface(IID_ITraceItemMgr,
                                                  reinterpret_cast<void**>(&mgr)) != S_OK) {
        fprintf(stderr, "no manager interface\n");
        return 2;
    }
    WyBench::PassSink sink;
    mgr->SetHostCallBack(&sink);
    if (!mgr->LoadRules(Rules(dir).c_str())) {
        fprintf(stderr, "rules refused\n");
        return 2;
    }
    mgr->AddScanItem(kItemName);
    if (!mgr->StartScan() || !sink.Wait(kPassTimeoutMs)) {
        fprintf(stderr, "scan did not end\n");
        return 2;
    }
    mgr->Stop(FALSE);
    TraceStatMap found;
    mgr->GetItemResult(kItemName, &found, TRUE);
    const unsigned long long files = found[TraceField::kFileCount];

    // The host keeps the scan's traces, as wytrace does, and judges them after the clean.
    ItemResult item{nullptr, L"", TraceStatMap(), {}, {}};
    CTraceDataPtr trace;
    for (int index = 0; mgr->GetTraceData(kItemName, index, &trace); ++index) {
        TraceEntry entry;
        entry.index = index;
        entry.trace = trace;
        item.traces.push_back(std::move(entry));
    }

    // The clean, stopped once half of the files are handled.
    const Clock::time_point cleanStart = Clock::now();
    if (!mgr->StartClean()) {
        fprintf(stderr, "clean did not start\n");
        return 2;
    }
    bool begun = false;  // its totals are there once the worker prepared the clean
    for (;;) {
        TraceStatMap left;
        mgr->GetItemCleanResult(kItemName, &left);
        const unsigned long long remaining = left[TraceField::kFileCount];
        begun = begun || remaining > files / 2;
        if ((begun && remaining <= files / 2) || sink.Wait(0)) break;
        Sleep(5);
    }
    mgr->Stop(FALSE);  // returns when the worker has ended, as the host's Ctrl+C does
    const double cleanSeconds = WyBench::SecondsSince(cleanStart);

    std::vector<ItemResult> results(1, item);
    const Clock::time_point checkStart = Clock::now();
    WyTraceResults::JudgeClean(&results);
    const double checkSeconds = WyBench::SecondsSince(checkStart);
    const size_t handled = WyTraceResults::Count(results, TraceFate::kRemoved) +
                           WyTraceResults::Count(results, TraceFate::kLeft);

    // The check this one replaces, one lookup by name a handled file, on a sample.
    size_t looked = 0;
    const Clock::time_point oldStart = Clock::now();
    for (const TraceEntry& entry : results[0].traces) {
        if (looked >= sample) break;
        if (entry.fate != TraceFate::kRemoved && entry.fate != TraceFate::kLeft) continue;
        GetFileAttributesW(entry.trace->m_mapString[TraceField::kFilePath].c_str());
        ++looked;
    }
    const double oldSample = WyBench::SecondsSince(oldStart);
    const double oldEstimate = looked ? oldSample * handled / looked : 0;
    unsigned long long listed = 0;
    const double floor = ListingFloor(dir, &listed);

    printf("files=%llu handled=%u removed=%u clean_s=%.3f check_s=%.4f check_over_clean=%.4f "
           "listing_floor_s=%.4f check_over_floor=%.2f lookup_check_sample=%u "
           "lookup_check_estimate_s=%.2f\n",
           files, static_cast<unsigned>(handled),
           static_cast<unsigned>(WyTraceResults::Count(results, TraceFate::kRemoved)),
           cleanSeconds, checkSeconds, checkSeconds / cleanSeconds, floor,
           floor > 0 ? checkSeconds / floor : 0.0, static_cast<unsigned>(looked), oldEstimate);
    results.clear();
    item.traces.clear();
    trace.reset();
    mgr->Release();
    return 0;
}
