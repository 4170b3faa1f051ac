// RegistryBench.cpp: the registry benchmark (bench/run-registry runs it). Over 50,000 values in
// 50 scratch keys below HKCU\Software\WyTraceBench\<pid>:
//   scan:    a bare RegOpenKeyExW + RegEnumValueW loop over the keys (the floor) against the
//            "reg" atom's scan of their parent (one trace per value, with the key's name and
//            each value's hash), and the same scan with no one to hand its traces to, so that
//            it makes none: its listing;
//   clean:   a bare RegDeleteValueW loop (the floor) against the atom's clean of every trace;
//   safe:    the least a clean that deletes a value only while it is the one shown can do: a
//            bare RegQueryValueExW of the value's type and data, then RegDeleteValueW;
//   backup:  the register module of WyCommon.dll told of every value, as the manager tells it
//            before each removal (it reads the value and appends it to the backup);
//   history: a clean-history row for every value, as the clean records each one it removed,
//            committed once a round (its key-by-key ratio leaves the commit out).
// The atom's clean runs with a clean-history sink that keeps nothing, so that its row is the
// registry's work; the last two rows are the rest of what a clean of the values costs, each
// beside the bare delete. A round times three scans of the whole tree by each side, in rotating
// order, then the cleans key by key: each key's 1,000 values are removed by every side in
// rotating order, each on fresh values, before the next key, so that the load of a shared
// machine moves the sides of a pair alike. Prints one line a round (its sums) and then the
// medians of the pair ratios. Usage: RegistryBench.exe [ROUNDS]
#include <windows.h>
#include <tinyxml2.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "Common/CleanHistorySink.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "IWyRegisterModule.h"
#include "TraceAtoms/TraceAtomReg.h"
#include "WyTraceVocabulary.h"

namespace {

// Together these make 50 x 1000 = 50,000 values. The names made from them run from K00 to K49 and
// from File0000 to File0999.
const int kKeys = 50;
const int kValuesPerKey = 1000;

// Seconds that work takes.
double Time(const std::function<void()>& work) {
    const WyBench::Clock::time_point start = WyBench::Clock::now();
    work();
    return WyBench::SecondsSince(start);
}

// Keeps what the atom reports, as the manager's store would.
class CKeepingCallBack : public ITraceMgrCallBack {
public:
    // Returning at once here, and FALSE from IsStopped, means that this sink never holds up or
    // cancels a timed pass.
    void STDMETHODCALLTYPE WaitIfPaused() override {}
    BOOL STDMETHODCALLTYPE IsStopped() override { return FALSE; }
    BOOL STDMETHODCALLTYPE AddTraceData(const std::wstring&, const CTraceDataPtr& trace) override {
        // Storing the pointer takes a counted reference, so a reported trace stays alive at least
        // as long as this object keeps it.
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

bool FillKey(const std::wstring& subKey) {
    const wchar_t data[] = L"C:\\Users\\Public\\Documents\\some recent file.txt";
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    for (int v = 0; v < kValuesPerKey; ++v)
        RegSetValueExW(key, ValueName(v).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                       sizeof(data));
    RegCloseKey(key);
    return true;
}

// Calls use(key) with the scratch key opened with access; what it returns, 0 when it cannot
// be opened.
template <typename Use>
unsigned long long WithKey(const std::wstring& subKey, REGSAM access, Use use) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, access, &key) != ERROR_SUCCESS)
        return 0;
    const unsigned long long count = use(key);
    RegCloseKey(key);
    return count;
}

unsigned long long BareEnum(const std::wstring& subKey) {
    return WithKey(subKey, KEY_QUERY_VALUE, [](HKEY key) {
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
unsigned long long BareDelete(const std::wstring& subKey, bool check) {
    return WithKey(subKey, KEY_QUERY_VALUE | KEY_SET_VALUE, [check](HKEY key) {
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

// The atom of a rule on the key, its rule read (which is not timed).
bool Prepare(const std::wstring& subKey, Scanned* scanned) {
    std::string path = "HKEY_CURRENT_USER\\";
    for (wchar_t c : subKey) path += static_cast<char>(c);
    tinyxml2::XMLDocument doc;
    const std::string xml = "<atom type=\"reg\" path=\"" + path + "\"/>";
    if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS ||
        !scanned->atom.Parse(L"benchreg", doc.FirstChildElement("atom")))
        return false;
    scanned->atom.m_pCallBack = &scanned->callBack;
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

// A history row for every scanned value in the clean history (committed once a round, as a
// clean commits once at its end).
void RecordHistory(ICleanHistorySink* history, const Scanned& scanned) {
    for (const CTraceDataPtr& trace : scanned.atom.m_vecTrace)
        history->AddCleanRecord("Reg", trace->m_mapString.at(TraceField::kRegPath), 0);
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

// The times of the sides of one measure (the scans of the whole tree, or one key's cleans), and
// their sums over a round.
struct KeyTimes {
    double bareScan = 0, engineScan = 0, listing = 0, bareClean = 0, safeClean = 0,
           engineClean = 0, backup = 0, history = 0;
    KeyTimes& operator+=(const KeyTimes& other) {
        bareScan += other.bareScan;
        engineScan += other.engineScan;
        listing += other.listing;
        bareClean += other.bareClean;
        safeClean += other.safeClean;
        engineClean += other.engineClean;
        backup += other.backup;
        history += other.history;
        return *this;
    }
};

const int kRatios = 7;
const char* const kRatioNames[kRatios] = {
    "scan     engine / bare RegEnumValueW          ",
    "scan     its listing, no traces made / bare   ",
    "clean    engine / bare RegDeleteValueW        ",
    "clean    engine / safe floor (query + delete) ",
    "safe floor / bare RegDeleteValueW             ",
    "backup   register module / bare delete        ",
    "history  clean-history rows / bare delete     ",
};

void Ratios(const KeyTimes& t, double* out) {
    out[0] = t.engineScan / t.bareScan;
    out[1] = t.listing / t.bareScan;
    out[2] = t.engineClean / t.bareClean;
    out[3] = t.engineClean / t.safeClean;
    out[4] = t.safeClean / t.bareClean;
    out[5] = t.backup / t.bareClean;
    out[6] = t.history / t.bareClean;
}

// The bare listing of every key, the atom's scan of their parent and its listing alone, in an
// order that rotates with turn; false when a side did not see every value.
bool MeasureScan(const std::wstring& root, int turn, KeyTimes* t) {
    unsigned long long listed = 0, found = 0;
    for (int side = 0; side < 3; ++side) {
        const int which = (side + turn) % 3;
        Scanned scanned;
        if (which != 0 && !Prepare(root, &scanned)) return false;
        if (which == 0) {
            t->bareScan = Time([&] {
                for (int k = 0; k < kKeys; ++k) listed += BareEnum(KeyName(root, k));
            });
        }
        if (which == 1) {
            t->engineScan = Time([&] { scanned.atom.Scan(); });
            found = scanned.atom.m_vecTrace.size();
        }
        if (which == 2) {
            scanned.atom.m_pCallBack = nullptr;
            t->listing = Time([&] { scanned.atom.Scan(); });
        }
    }
    return listed == static_cast<unsigned long long>(kKeys) * kValuesPerKey && found == listed;
}

// Every clean of one key, in an order that rotates with turn; false when a side did not remove
// every value.
bool MeasureClean(const std::wstring& subKey, int turn, IWyRegisterModule2* module,
                  ICleanHistorySink* history, KeyTimes* t) {
    unsigned long long deleted = 0, checked = 0, left = 0;
    for (int side = 0; side < 3; ++side) {
        const int which = (side + turn) % 3;
        if (which == 0) t->bareClean = Time([&] { deleted = BareDelete(subKey, false); });
        if (which == 1) t->safeClean = Time([&] { checked = BareDelete(subKey, true); });
        if (which == 2) {
            Scanned scanned;
            if (!Prepare(subKey, &scanned)) return false;
            scanned.atom.Scan();
            t->backup = Time([&] { BackUp(module, scanned); });
            t->engineClean = Time([&] { Clean(&scanned); });
            t->history = Time([&] { RecordHistory(history, scanned); });
            left = BareEnum(subKey);
        }
        FillKey(subKey);
    }
    return deleted == kValuesPerKey && checked == kValuesPerKey && left == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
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
    for (int k = 0; k < kKeys; ++k) {
        if (!FillKey(KeyName(root, k))) {
            fprintf(stderr, "cannot create the scratch keys\n");
            return 1;
        }
    }
    printf("values=%d keys=%d rounds=%d\n", kKeys * kValuesPerKey, kKeys, rounds);
    std::vector<double> ratios[kRatios];
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        KeyTimes sums;
        for (int pair = 0; pair < 3; ++pair) {
            KeyTimes t;
            ok = MeasureScan(root, round + pair, &t) && ok;
            ratios[0].push_back(t.engineScan / t.bareScan);
            ratios[1].push_back(t.listing / t.bareScan);
            sums.bareScan += t.bareScan;
            sums.engineScan += t.engineScan;
            sums.listing += t.listing;
        }
        for (int k = 0; k < kKeys; ++k) {
            KeyTimes t;
            ok = MeasureClean(KeyName(root, k), round + k, module, history, &t) && ok;
            double r[kRatios];
            Ratios(t, r);
            for (int i = 2; i < kRatios; ++i) ratios[i].push_back(r[i]);
            sums += t;
        }
        const double commit = Time([&] { history->CommitAndClose(); });
        sums.history += commit;
        double r[kRatios];
        Ratios(sums, r);
        printf("round %d: scan bare %.3f s engine %.3f s (%.3f), its listing %.3f s (%.3f); "
               "clean bare %.3f s safe %.3f s engine %.3f s (%.3f, to safe %.3f); backup %.3f s "
               "(%.3f); history %.3f s, its commit %.3f s of it (%.3f)\n",
               round + 1, sums.bareScan, sums.engineScan, r[0], sums.listing, r[1],
               sums.bareClean, sums.safeClean, sums.engineClean, r[2], r[3], sums.backup, r[5],
               sums.history, commit, r[6]);
        fflush(stdout);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
    module->Release();
    CleanHistory::SetSink(nullptr);

    printf("medians of the pair ratios (scans: 3 of the whole tree a round; cleans: %d keys of "
           "1,000 values a round), %d rounds:\n",
           kKeys, rounds);
    for (int i = 0; i < kRatios; ++i) printf("  %s %.3f\n", kRatioNames[i], Median(ratios[i]));
    if (!ok) fprintf(stderr, "a side did not see or remove every value\n");
    return ok ? 0 : 1;
}
