// RegistryBench.cpp: the registry benchmark (bench/run-registry runs it). Round by round, over
// 50,000 values in 50 scratch keys below HKCU\Software\WyTraceBench\<pid>:
//   scan:   a bare RegOpenKeyExW + RegEnumValueW loop (the floor) against the "reg" atom's scan
//           of the parent key (one trace per value, with the key's name and each value's hash);
//   clean:  a bare RegDeleteValueW loop (the floor) against the atom's clean of every trace;
//   safe:   the least a clean that deletes a value only while it is the one shown can do: a
//           bare RegQueryValueExW of the value's type and data, then RegDeleteValueW;
//   backup: the register module of WyCommon.dll told of every value, as the manager tells it
//           before each removal (it reads the value and appends it to the backup);
//   history: a clean-history row for every value, as the clean records each one it removed.
// The atom's clean runs with a clean-history sink that keeps nothing, so that its row is the
// registry's work; the last two rows are the rest of what a clean of the values costs, each
// beside the bare delete. The sides of each pair run one after the other in rotating order
// (three scan pairs a round), each clean on fresh values. Prints one line a round and then the
// medians of the pair ratios. Usage: RegistryBench.exe [ROUNDS]
#include <windows.h>
#include <tinyxml2.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Common/CleanHistorySink.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "IWyRegisterModule.h"
#include "TraceAtoms/TraceAtomReg.h"
#include "WyTraceVocabulary.h"

namespace {

const int kKeys = 50;
const int kValuesPerKey = 1000;

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency.QuadPart;
}

// Seconds that work takes.
double Time(const std::function<void()>& work) {
    const double start = Now();
    work();
    return Now() - start;
}

// Keeps what the atom reports, as the manager's store would.
class CKeepingCallBack : public ITraceMgrCallBack {
public:
    void STDMETHODCALLTYPE WaitIfPaused() override {}
    BOOL STDMETHODCALLTYPE IsStopped() override { return FALSE; }
    BOOL STDMETHODCALLTYPE AddTraceData(const std::wstring&, const CTraceDataPtr& trace) override {
        m_traces.push_back(trace);
        return TRUE;
    }
    void STDMETHODCALLTYPE OnCleanTraceData(const CTraceDataPtr&) override {}
    void STDMETHODCALLTYPE SetItemCleanResult(const std::wstring&, const TraceStatMap&) override {}
    BOOL STDMETHODCALLTYPE CanNotify(const std::wstring&) override { return FALSE; }

    std::vector<CTraceDataPtr> m_traces;
};

std::wstring KeyName(const std::wstring& root, int k) {
    wchar_t name[16];
    swprintf(name, 16, L"\\K%02d", k);
    return root + name;
}

std::wstring ValueName(int v) {
    wchar_t name[16];
    swprintf(name, 16, L"File%04d", v);
    return name;
}

bool Fill(const std::wstring& root) {
    const wchar_t data[] = L"C:\\Users\\Public\\Documents\\some recent file.txt";
    for (int k = 0; k < kKeys; ++k) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyName(root, k).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        for (int v = 0; v < kValuesPerKey; ++v)
            RegSetValueExW(key, ValueName(v).c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(data), sizeof(data));
        RegCloseKey(key);
    }
    return true;
}

// Calls use(key) for each scratch key opened with access; sums what it returns.
template <typename Use>
unsigned long long ForEachKey(const std::wstring& root, REGSAM access, Use use) {
    unsigned long long count = 0;
    for (int k = 0; k < kKeys; ++k) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyName(root, k).c_str(), 0, access, &key) ==
            ERROR_SUCCESS) {
            count += use(key);
            RegCloseKey(key);
        }
    }
    return count;
}

unsigned long long BareEnum(const std::wstring& root) {
    return ForEachKey(root, KEY_QUERY_VALUE, [](HKEY key) {
        wchar_t name[260];
        DWORD index = 0, length = 260;
        while (RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS) {
            ++index;
            length = 260;
        }
        return static_cast<unsigned long long>(index);
    });
}

// Deletes every value by name; with check, reads its type and data first, as a clean that
// deletes a value only while it is the one shown must.
unsigned long long BareDelete(const std::wstring& root, bool check) {
    return ForEachKey(root, KEY_QUERY_VALUE | KEY_SET_VALUE, [check](HKEY key) {
        unsigned long long deleted = 0;
        BYTE data[512];
        for (int v = 0; v < kValuesPerKey; ++v) {
            const std::wstring name = ValueName(v);
            DWORD type = REG_NONE, bytes = sizeof(data);
            if (check &&
                RegQueryValueExW(key, name.c_str(), nullptr, &type, data, &bytes) != ERROR_SUCCESS)
                continue;
            deleted += RegDeleteValueW(key, name.c_str()) == ERROR_SUCCESS;
        }
        return deleted;
    });
}

struct Scanned {
    CTraceAtomReg atom;
    CKeepingCallBack callBack;
};

bool Scan(const std::wstring& root, Scanned* scanned) {
    std::string path = "HKEY_CURRENT_USER\\";
    for (wchar_t c : root) path += static_cast<char>(c);
    tinyxml2::XMLDocument doc;
    if (doc.Parse(("<atom type=\"reg\" path=\"" + path + "\"/>").c_str()) != tinyxml2::XML_SUCCESS ||
        !scanned->atom.Parse(L"benchreg", doc.FirstChildElement("atom")))
        return false;
    scanned->atom.m_pCallBack = &scanned->callBack;
    scanned->atom.Scan();
    return true;
}

void Clean(Scanned* scanned) {
    TraceStatMap totals;
    totals[TraceField::kRegCount] = scanned->atom.m_vecTrace.size();
    scanned->atom.Clean(totals);
}

// Tells the module of every scanned value, as the manager does before each removal.
void BackUp(IWyRegisterModule2* module, const Scanned& scanned) {
    module->OnCleanPrepared();  // a new clean: the backup starts afresh
    for (const CTraceDataPtr& trace : scanned.atom.m_vecTrace) {
        const std::wstring& path = trace->m_mapString.at(TraceField::kRegPath);
        const std::wstring& value = trace->m_mapString.at(TraceField::kRegValue);
        module->NotifyRegValueCleanCounted(path.c_str(), value.data(),
                                           static_cast<DWORD>(value.size()), 0);
    }
    module->OnCleanPrepared();  // closes the backup
}

// Keeps nothing: the atom's clean is timed without the clean history.
class CNoHistory : public ICleanHistorySink {
public:
    BOOL AddCleanRecord(const std::string&, const std::wstring&, long long) override {
        return TRUE;
    }
    void CommitAndClose() override {}
};

// A history row for every scanned value in the clean history, committed as a clean ends.
void RecordHistory(ICleanHistorySink* history, const Scanned& scanned) {
    for (const CTraceDataPtr& trace : scanned.atom.m_vecTrace)
        history->AddCleanRecord("Reg", trace->m_mapString.at(TraceField::kRegPath), 0);
    history->CommitAndClose();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The module, counted; null without WyCommon.dll.
IWyRegisterModule2* RegisterModule() {
    auto getModule = WyCommonLib::WyRegisterGetModuleFn();
    IWyRegisterModule* module = nullptr;
    IWyRegisterModule2* counted = nullptr;
    if (!getModule || getModule(&module) != S_OK || !module) return nullptr;
    module->QueryInterface(IID_IWyRegisterModule2, reinterpret_cast<void**>(&counted));
    module->Release();
    return counted;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const std::wstring root = L"Software\\WyTraceBench\\" + std::to_wstring(GetCurrentProcessId());
    IWyRegisterModule2* module = RegisterModule();
    if (!module) {
        fprintf(stderr, "WyCommon.dll's register module is missing\n");
        return 1;
    }
    static CNoHistory noHistory;
    ICleanHistorySink* history = &CleanHistory::Sink();  // the clean-history database
    CleanHistory::SetSink(&noHistory);
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
    if (!Fill(root)) {
        fprintf(stderr, "cannot create the scratch keys\n");
        return 1;
    }
    printf("values=%d keys=%d rounds=%d\n", kKeys * kValuesPerKey, kKeys, rounds);
    std::vector<double> scanRatios, cleanRatios, safeRatios, safeFloorRatios, backupRatios,
        historyRatios;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        double bareScan = 0, engineScan = 0;
        unsigned long long listed = 0, found = 0;
        for (int pair = 0; pair < 3; ++pair) {
            const bool engineFirst = (round + pair) % 2 == 1;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == engineFirst) {
                    Scanned scanned;
                    engineScan = Time([&] { Scan(root, &scanned); });
                    found = scanned.atom.m_vecTrace.size();
                } else {
                    bareScan = Time([&] { listed = BareEnum(root); });
                }
            }
            scanRatios.push_back(engineScan / bareScan);
        }

        double bareClean = 0, safeClean = 0, engineClean = 0, backup = 0, rows = 0;
        unsigned long long deleted = 0, safeDeleted = 0, left = 0;
        for (int side = 0; side < 3; ++side) {
            const int which = (side + round) % 3;  // rotates which clean runs on the first fill
            if (which == 0) bareClean = Time([&] { deleted = BareDelete(root, false); });
            if (which == 1) safeClean = Time([&] { safeDeleted = BareDelete(root, true); });
            if (which == 2) {
                Scanned scanned;
                Scan(root, &scanned);
                backup = Time([&] { BackUp(module, scanned); });
                engineClean = Time([&] { Clean(&scanned); });
                rows = Time([&] { RecordHistory(history, scanned); });
                left = BareEnum(root);
            }
            Fill(root);
        }
        ok = ok && listed == found && deleted == listed && safeDeleted == listed && left == 0;
        cleanRatios.push_back(engineClean / bareClean);
        safeRatios.push_back(engineClean / safeClean);
        safeFloorRatios.push_back(safeClean / bareClean);
        backupRatios.push_back(backup / bareClean);
        historyRatios.push_back(rows / bareClean);
        printf("round %d: scan bare %.3f s engine %.3f s (%llu/%llu) ratio %.3f; clean bare "
               "%.3f s safe %.3f s engine %.3f s (%llu left) ratio %.3f, to safe %.3f; backup "
               "%.3f s (%.3f); history %.3f s (%.3f)\n",
               round + 1, bareScan, engineScan, found, listed, engineScan / bareScan, bareClean,
               safeClean, engineClean, left, engineClean / bareClean, engineClean / safeClean,
               backup, backup / bareClean, rows, rows / bareClean);
        fflush(stdout);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
    module->Release();
    CleanHistory::SetSink(nullptr);

    const double values = static_cast<double>(kKeys) * kValuesPerKey;
    printf("medians of the pair ratios over %d rounds (%.0f values):\n", rounds, values);
    printf("  scan     engine / bare RegEnumValueW           %.3f\n", Median(scanRatios));
    printf("  clean    engine / bare RegDeleteValueW         %.3f\n", Median(cleanRatios));
    printf("  clean    engine / safe floor (query + delete)  %.3f\n", Median(safeRatios));
    printf("  safe floor / bare RegDeleteValueW              %.3f\n", Median(safeFloorRatios));
    printf("  backup   register module / bare delete         %.3f\n", Median(backupRatios));
    printf("  history  clean-history rows / bare delete      %.3f\n", Median(historyRatios));
    if (!ok) fprintf(stderr, "a side did not see or remove every value\n");
    return ok ? 0 : 1;
}
