// ImportBench.cpp: the Windows side of the import benchmark (bench/run-import drives it). One
// command per run, each printing one line of "key=value" fields:
//   walk ROOT COUNT   the bare Win32 loop over the programs ROOT\App0000 ... of a generated
//                     winapp2-format file: one GetFileAttributesW per program (its detection),
//                     and for a program that is there the walk of its Cache folder (every file,
//                     every level) and the listing of its Logs folder (the *.log files)
//   scan RULES        the engine's scan of every item of the imported rules document: load,
//                     StartScan, the root's end event; the files found
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <wchar.h>

#include <set>
#include <string>

#include "BenchKit.h"
#include "TraceMgr/TraceItemMgr.h"

namespace {

const DWORD kPassTimeoutMs = 30 * 60 * 1000;

bool EndsWithLog(const wchar_t* name) {
    const size_t length = wcslen(name);
    return length >= 4 && _wcsicmp(name + length - 4, L".log") == 0;
}

// Files of folder and below (recurse), or only those of folder itself whose names end in .log.
unsigned long long Walk(const std::wstring& folder, bool recurse) {
    unsigned long long files = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (recurse && wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L".."))
                files += Walk(folder + L"\\" + data.cFileName, true);
        } else if (recurse || EndsWithLog(data.cFileName)) {
            ++files;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return files;
}

int RunWalk(const std::wstring& root, int count) {
    unsigned long long files = 0, present = 0;
    const WyBench::Clock::time_point start = WyBench::Clock::now();
    for (int i = 0; i < count; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"\\App%04d", i);
        const std::wstring app = root + name;
        if (GetFileAttributesW(app.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        ++present;
        files += Walk(app + L"\\Cache", true) + Walk(app + L"\\Logs", false);
    }
    const double seconds = WyBench::SecondsSince(start);
    printf("mode=walk programs=%d present=%llu files=%llu seconds=%.4f\n", count, present, files,
           seconds);
    return 0;
}

int RunScan(const std::wstring& rules) {
    WyBench::ForgetLastRun();
    CTraceItemMgr* mgr = new CTraceItemMgr();
    ITraceItemMgr* host = nullptr;
    if (mgr->AsHostInterface()->QueryInterface(IID_ITraceItemMgr,
                                               reinterpret_cast<void**>(&host)) != S_OK) {
        fprintf(stderr, "no manager interface\n");
        return 2;
    }
    WyBench::PassSink sink;
    host->SetHostCallBack(&sink);
    const WyBench::Clock::time_point loadStart = WyBench::Clock::now();
    if (!host->LoadRulesFromFile(rules.c_str())) {
        fprintf(stderr, "rules refused\n");
        return 2;
    }
    const double loadSeconds = WyBench::SecondsSince(loadStart);
    std::set<std::wstring> names;
    host->GetItemNames(&names);
    for (const std::wstring& name : names) host->AddScanItem(name);

    const WyBench::Clock::time_point start = WyBench::Clock::now();
    if (!host->StartScan() || !sink.Wait(kPassTimeoutMs)) {
        fprintf(stderr, "scan did not end\n");
        return 2;
    }
    const double seconds = WyBench::SecondsSince(start);
    unsigned long long files = 0, absent = 0;
    for (const std::wstring& name : names) {
        TraceStatMap totals;
        host->GetItemResult(name, &totals, TRUE);
        files += totals[TraceField::kFileCount];
        absent += totals[TraceField::kAbsent];
    }
    printf("mode=scan items=%u absent=%llu files=%llu load_seconds=%.4f seconds=%.4f\n",
           static_cast<unsigned>(names.size()), absent, files, loadSeconds, seconds);
    host->Release();
    return 0;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv && argc == 4 && std::wstring(argv[1]) == L"walk")
        return RunWalk(argv[2], _wtoi(argv[3]));
    if (argv && argc == 3 && std::wstring(argv[1]) == L"scan") return RunScan(argv[2]);
    fprintf(stderr, "usage: ImportBench walk ROOT COUNT | scan RULES\n");
    return 2;
}
