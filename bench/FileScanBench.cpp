// FileScanBench.cpp: the Windows side of the file-scan benchmark (bench/run-file-scan drives it
// and times the native tools). One command per run:
//   walk  DIR   a bare FindFirstFileW/FindNextFileW walk of DIR
//   walk-handle DIR  the same walk listing each folder through a handle of its own
//               (GetFileInformationByHandleEx, FileIdBothDirectoryInfo: names, sizes, times and
//               file ids), with the folder's final path asked once a folder, as the engine's
//               scan lists
//   scan  DIR   the engine's scan of one item whose file atom covers DIR, with peak memory
//   clean DIR   the engine's scan (not timed) and then its clean of everything found
//   delete DIR  a bare walk that deletes every file with DeleteFileW, the clean's floor
//   delete-checked DIR  the same walk deleting each file only when it is no link: one open, the
//               system's final path compared, the delete through that handle (the floor of a
//               delete that refuses links)
//   scan-skiplist DIR  the scan with a skip list of 100 KB of paths outside DIR
//   scan-filters DIR   the scan with three excluding "filename" filters that match no file
// Each prints one line of "key=value" fields for the script to read.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <stdio.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "FinalPath.h"
#include "ProductRegistry.h"
#include "TraceMgr/TraceItemMgr.h"

namespace {

const wchar_t kItemName[] = L"benchfiles";
const DWORD kPassTimeoutMs = 30 * 60 * 1000;

double Seconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
}

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

void Walk(const std::wstring& folder, unsigned long long* files, unsigned long long* bytes) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L".."))
                Walk(folder + L"\\" + data.cFileName, files, bytes);
        } else {
            ++*files;
            *bytes += (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                      data.nFileSizeLow;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// The least a delete that refuses links must do, as the engine's link check does it: open the
// entry itself, compare where the system places it with its folder's place and its name, and
// delete through the same handle.
bool DeleteIfItself(const std::wstring& path, const std::wstring& expected) {
    HANDLE file = WyFinalPath::OpenNoFollow(path, DELETE | FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool deleted = WyFinalPath::IsSame(WyFinalPath::Of(file), expected) &&
                         WyFinalPath::MarkForDeletion(file);
    CloseHandle(file);
    return deleted;
}

std::wstring FolderPlace(const std::wstring& folder) {
    HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, WyFinalPath::kShareAll,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::wstring();
    const std::wstring place = WyFinalPath::Of(handle);
    CloseHandle(handle);
    return place;
}

// Deletes every file below folder: by name, or (checked) only when it is no link, with the
// folder's place asked once a folder as the engine does.
void DeleteAll(const std::wstring& folder, bool checked, unsigned long long* deleted) {
    const std::wstring place = checked ? FolderPlace(folder) : std::wstring();
    if (checked && place.empty()) return;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring path = folder + L"\\" + data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L".."))
                DeleteAll(path, checked, deleted);
        } else if (checked ? DeleteIfItself(path, place + L"\\" + data.cFileName)
                           : DeleteFileW(path.c_str()) != FALSE) {
            ++*deleted;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

int RunDelete(const std::wstring& dir, bool checked) {
    unsigned long long deleted = 0;
    const LARGE_INTEGER start = Now();
    DeleteAll(dir, checked, &deleted);
    const double seconds = Seconds(start, Now());
    printf("mode=%s files=%llu seconds=%.4f\n", checked ? "delete-checked" : "delete", deleted,
           seconds);
    return deleted ? 0 : 1;
}

void WalkByHandle(const std::wstring& folder, unsigned long long* files,
                  unsigned long long* bytes) {
    HANDLE dir = CreateFileW(WyFinalPath::ExtendedForm(folder + L"\\").c_str(),
                             FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                             WyFinalPath::kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return;
    if (WyFinalPath::Of(dir).empty()) {
        CloseHandle(dir);
        return;
    }
    std::vector<LONGLONG> buffer(16 * 1024 / sizeof(LONGLONG));  // the engine's listing size
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(dir, kind, buffer.data(),
                                        static_cast<DWORD>(buffer.size() * sizeof(LONGLONG)))) {
        kind = FileIdBothDirectoryInfo;
        const char* at = reinterpret_cast<const char*>(buffer.data());
        for (;;) {
            const FILE_ID_BOTH_DIR_INFO* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (!(entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                ++*files;
                *bytes += static_cast<unsigned long long>(entry->EndOfFile.QuadPart);
            } else if (name != L"." && name != L"..") {
                WalkByHandle(folder + L"\\" + name, files, bytes);
            }
            if (!entry->NextEntryOffset) break;
            at += entry->NextEntryOffset;
        }
    }
    CloseHandle(dir);
}

int RunWalk(const std::wstring& dir, bool byHandle) {
    unsigned long long files = 0, bytes = 0;
    const LARGE_INTEGER start = Now();
    if (byHandle)
        WalkByHandle(dir, &files, &bytes);
    else
        Walk(dir, &files, &bytes);
    const double seconds = Seconds(start, Now());
    printf("mode=%s files=%llu bytes=%llu seconds=%.4f\n", byHandle ? "walk-handle" : "walk",
           files, bytes, seconds);
    return files ? 0 : 1;
}

// Signals when the root's scan or clean has ended.
class PassSink : public ITraceHostCallBack {
public:
    PassSink() : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~PassSink() { CloseHandle(m_event); }
    void STDMETHODCALLTYPE OnScanBegin(const std::wstring&) override {}
    void STDMETHODCALLTYPE OnScanEnd(const std::wstring& name, BOOL) override { End(name); }
    void STDMETHODCALLTYPE OnCleanBegin(const std::wstring&) override {}
    void STDMETHODCALLTYPE OnCleanEnd(const std::wstring& name, BOOL) override { End(name); }
    bool Wait() { return WaitForSingleObject(m_event, kPassTimeoutMs) == WAIT_OBJECT_0; }

private:
    void End(const std::wstring& name) {
        if (name == L"root") SetEvent(m_event);
    }
    HANDLE m_event;
};

std::string ToUtf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr,
                                         nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    return out;
}

// The three filters of the filter row: excluding, on the file name, matching none of the tree.
const char kBenchFilters[] =
    "<filter name=\"benchunused\" column=\"filename\" relation=\"is\" value=\"x\" "
    "action=\"exclude\"/>"
    "<filter name=\"benchtmp\" column=\"filename\" relation=\"is\" value=\"thumbs.db\" "
    "action=\"exclude\"/>"
    "<filter name=\"benchlock\" column=\"filename\" relation=\"begin with\" value=\"~$\" "
    "action=\"exclude\"/>"
    "<filter name=\"benchbak\" column=\"filename\" relation=\"end with\" value=\".bak\" "
    "action=\"exclude\"/>";

std::string RulesFor(const std::wstring& dir, bool filtered) {
    const std::string filter = filtered ? " filter=\"benchtmp|benchlock|benchbak\"" : "";
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><trace><filters>") +
           kBenchFilters +
           "</filters><tree><node name=\"bench\" type=\"group\">"
           "<title>Bench</title><iconurl>i.png</iconurl><node name=\"benchfiles\" type=\"item\" "
           "recommend=\"true\"><title>Files</title><iconurl>i.png</iconurl>"
           "<atom type=\"file\" path=\"" + ToUtf8(dir) + "\"" + filter +
           "/></node></node></tree></trace>";
}

// A file of the product's data folder, which is made when missing.
std::wstring ProductDataFile(const wchar_t* name) {
    wchar_t common[MAX_PATH + 1] = {};
    SHGetSpecialFolderPathW(nullptr, common, CSIDL_COMMON_APPDATA, TRUE);
    const std::wstring folder = std::wstring(common) + L"\\HALVORN";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\SWEEPKIT").c_str(), nullptr);
    return folder + L"\\SWEEPKIT\\" + name;
}

std::wstring SkipListFile() { return ProductDataFile(L"tracelist.drt"); }

// The skip-list file as the common library keeps it (UTF-16 with a byte-order mark, an entry a
// line: a path, a tab and the UTC time it was added): 100 KB of entries of files that could not
// be deleted elsewhere, none of them in the tree. The files are there and the entries new, so
// that the scan's pruning keeps every one and the scan looks each file of the tree up in them.
bool WriteSkipList() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    wchar_t date[32];
    swprintf(date, 32, L"%04d-%02d-%02dT%02d:%02d:%02dZ", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    std::wstring text(1, L'\xFEFF');
    CreateDirectoryW(L"C:\\wyelsewhere", nullptr);
    for (int i = 0; text.size() * sizeof(wchar_t) < 100 * 1024; ++i) {
        wchar_t folder[MAX_PATH], path[MAX_PATH];
        swprintf(folder, MAX_PATH, L"C:\\wyelsewhere\\d%04d", i / 1000);
        swprintf(path, MAX_PATH, L"%ls\\stuck%06d.dat", folder, i);
        if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
            CreateDirectoryW(folder, nullptr);
            HANDLE stuck = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            if (stuck == INVALID_HANDLE_VALUE) return false;
            CloseHandle(stuck);
        }
        text += std::wstring(path) + L"\t" + date + L"\r\n";
    }
    HANDLE file = WyFinalPath::OpenFileItself(SkipListFile(), GENERIC_WRITE, 0);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    const bool ok = SetEndOfFile(file) &&
                    WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes;
    CloseHandle(file);
    return ok;
}

// The previous run's start time would make the recent-file guard hold back the fresh tree.
void ForgetLastRun() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, WyRegistry::kSystemOptimizeKey,
                       WyRegistry::kTraceLastCleanStartTime);
}

PROCESS_MEMORY_COUNTERS Memory() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters;
}

enum class ScanKind { kPlain, kSkipList, kFilters };

int RunEngine(const std::wstring& dir, bool clean, ScanKind kind = ScanKind::kPlain) {
    ForgetLastRun();
    WyFinalPath::DeleteFileItself(SkipListFile());
    // Each clean starts from an empty history, not from the rows of the runs before it (the
    // history keeps four days of rows, and its purge reads them all at every clean).
    WyFinalPath::DeleteFileItself(ProductDataFile(L"Tracecleanlist.dat"));
    if (kind == ScanKind::kSkipList && !WriteSkipList()) {
        fprintf(stderr, "no skip list\n");
        return 2;
    }
    CTraceItemMgr* mgr = new CTraceItemMgr();
    ITraceItemMgr* host = nullptr;
    if (mgr->AsHostInterface()->QueryInterface(IID_ITraceItemMgr,
                                               reinterpret_cast<void**>(&host)) != S_OK) {
        fprintf(stderr, "no manager interface\n");
        return 2;
    }
    PassSink sink;
    host->SetHostCallBack(&sink);
    if (!host->LoadRules(RulesFor(dir, kind == ScanKind::kFilters).c_str())) {
        fprintf(stderr, "rules refused\n");
        return 2;
    }
    host->AddScanItem(kItemName);

    const PROCESS_MEMORY_COUNTERS before = Memory();
    const LARGE_INTEGER scanStart = Now();
    if (!host->StartScan() || !sink.Wait()) {
        fprintf(stderr, "scan did not end\n");
        return 2;
    }
    const double scanSeconds = Seconds(scanStart, Now());
    const PROCESS_MEMORY_COUNTERS after = Memory();
    TraceStatMap totals;
    host->GetItemResult(kItemName, &totals, TRUE);
    const unsigned long long traces = totals[L"filecount"];

    if (!clean) {
        const double perTrace = traces ? 1.0 / traces : 0.0;
        printf("mode=scan traces=%llu bytes=%llu seconds=%.4f peak_ws_bytes_per_trace=%.1f "
               "peak_pagefile_bytes_per_trace=%.1f peak_ws_before=%lu peak_ws_after=%lu\n",
               traces, totals[L"filesize"], scanSeconds,
               (static_cast<double>(after.PeakWorkingSetSize) - before.PeakWorkingSetSize) *
                   perTrace,
               (static_cast<double>(after.PeakPagefileUsage) - before.PeakPagefileUsage) *
                   perTrace,
               static_cast<unsigned long>(before.PeakWorkingSetSize),
               static_cast<unsigned long>(after.PeakWorkingSetSize));
    } else {
        const LARGE_INTEGER cleanStart = Now();
        if (!host->StartClean() || !sink.Wait()) {
            fprintf(stderr, "clean did not end\n");
            return 2;
        }
        const double cleanSeconds = Seconds(cleanStart, Now());
        unsigned long long left = 0, leftBytes = 0;
        Walk(dir, &left, &leftBytes);
        printf("mode=clean traces=%llu seconds=%.4f left=%llu\n", traces, cleanSeconds, left);
    }
    host->Release();
    WyFinalPath::DeleteFileItself(SkipListFile());
    return traces ? 0 : 1;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3) {
        fprintf(stderr, "usage: FileScanBench walk|scan|clean|delete DIR\n");
        return 2;
    }
    const std::wstring mode = argv[1], dir = argv[2];
    if (mode == L"walk") return RunWalk(dir, false);
    if (mode == L"walk-handle") return RunWalk(dir, true);
    if (mode == L"scan") return RunEngine(dir, false);
    if (mode == L"clean") return RunEngine(dir, true);
    if (mode == L"delete") return RunDelete(dir, false);
    if (mode == L"delete-checked") return RunDelete(dir, true);
    if (mode == L"scan-skiplist") return RunEngine(dir, false, ScanKind::kSkipList);
    if (mode == L"scan-filters") return RunEngine(dir, false, ScanKind::kFilters);
    fprintf(stderr, "unknown mode\n");
    return 2;
}
