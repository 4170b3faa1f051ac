// RegistryBench.cpp: the registry benchmark (bench/run-registry runs it). In one run, over
// 50,000 values in 50 scratch keys below HKCU\Software\WyTraceBench\<pid>:
//   scan:  a bare RegOpenKeyExW + RegEnumValueW loop (the floor) against the "reg" atom's scan
//          of the parent key (key walk through WyCommon.dll, one trace per value), best of 3;
//   clean: a bare RegDeleteValueW loop against the atom's clean of every trace, each on a fresh
//          copy of the values.
// Prints values/s and each engine figure's ratio to its floor.
#include <windows.h>
#include <tinyxml2.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TraceAtoms/TraceAtomReg.h"

namespace {

// Together these make 50 x 1000 = 50,000 values. The names made from them run from K00 to K49 and
// from File0000 to File0999.
const int kKeys = 50;
const int kValuesPerKey = 1000;

// Wall-clock seconds since construction or the last Restart.
class CStopwatch {
public:
    CStopwatch() { QueryPerformanceFrequency(&m_frequency); Restart(); }
    void Restart() { QueryPerformanceCounter(&m_start); }
    double Elapsed() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        // The tick difference becomes a double before the division, which keeps the fraction:
        // 5,000,000 ticks at 10,000,000 per second give 0.5.
        return static_cast<double>(now.QuadPart - m_start.QuadPart) / m_frequency.QuadPart;
    }

private:
    LARGE_INTEGER m_frequency, m_start;
};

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

// RegCreateKeyExW makes missing parent keys and opens a key that already exists, so the same call
// serves the first fill and the refill after BareDelete, which leaves the keys in place.
bool Fill(const std::wstring& root) {
    const wchar_t data[] = L"C:\\Users\\Public\\Documents\\some recent file.txt";
    for (int k = 0; k < kKeys; ++k) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyName(root, k).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        for (int v = 0; v < kValuesPerKey; ++v) {
            wchar_t name[16];
            swprintf(name, 16, L"File%04d", v);
            // The size of REG_SZ data is in bytes and includes the terminator; sizeof covers both,
            // here 47 characters or 94 bytes.
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof(data));
        }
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
        // A key that cannot be opened is skipped and adds nothing, so it shows up as a total below
        // 50,000.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyName(root, k).c_str(), 0, access, &key) ==
            ERROR_SUCCESS) {
            count += use(key);
            RegCloseKey(key);
        }
    }
    return count;
}

// Only the value names are read, not their types or data. The index doubles as the count, because
// it advances once for each name returned.
unsigned long long BareEnum(const std::wstring& root) {
    return ForEachKey(root, KEY_QUERY_VALUE, [](HKEY key) {
        wchar_t name[260];
        DWORD index = 0, length = 260;
        while (RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS) {
            ++index;
            // RegEnumValueW overwrites length with the length of the name it returned. Without
            // this line the second call would offer room for 8 characters, too few for "File0001"
            // and its terminator, and the loop would end early.
            length = 260;
        }
        return static_cast<unsigned long long>(index);
    });
}

// Values are deleted by name, since indexes shift as values disappear. Each success adds 1, so the
// result is the number actually removed.
unsigned long long BareDelete(const std::wstring& root) {
    return ForEachKey(root, KEY_SET_VALUE, [](HKEY key) {
        unsigned long long deleted = 0;
        wchar_t name[16];
        for (int v = 0; v < kValuesPerKey; ++v) {
            swprintf(name, 16, L"File%04d", v);
            deleted += RegDeleteValueW(key, name) == ERROR_SUCCESS;
        }
        return deleted;
    });
}

bool MakeAtom(const std::wstring& root, CTraceAtomReg* atom, CKeepingCallBack* callBack) {
    std::string path = "HKEY_CURRENT_USER\\";
    // Narrowing one character at a time is enough for the ASCII root that main builds, which also
    // holds no character that would need escaping in an XML attribute.
    for (wchar_t c : root) path += static_cast<char>(c);
    tinyxml2::XMLDocument doc;
    if (doc.Parse(("<atom type=\"reg\" path=\"" + path + "\"/>").c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    if (!atom->Parse(L"benchreg", doc.FirstChildElement("atom"))) return false;
    // The atom gets a plain pointer, so callBack has to stay alive through the atom's Scan and
    // Clean.
    atom->m_pCallBack = callBack;
    return true;
}

}  // namespace

int main() {
    // The process id keeps runs at the same time apart. The delete that follows clears keys left
    // by an earlier process with the same id; when there are none, its error is ignored.
    const std::wstring root = L"Software\\WyTraceBench\\" + std::to_wstring(GetCurrentProcessId());
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
    if (!Fill(root)) {
        fprintf(stderr, "cannot create the scratch keys\n");
        return 1;
    }
    const double values = static_cast<double>(kKeys) * kValuesPerKey;

    // The starting values are far above any real time, so the first run always replaces them.
    double bareScan = 1e9, engineScan = 1e9;
    unsigned long long bareCount = 0, engineCount = 0;
    for (int run = 0; run < 3; ++run) {
        CStopwatch watch;
        bareCount = BareEnum(root);
        bareScan = std::min(bareScan, watch.Elapsed());

        // A new atom and sink for each run keep traces from piling up across runs. The restart
        // after MakeAtom leaves the rule parsing out of the scan time.
        CTraceAtomReg atom;
        CKeepingCallBack callBack;
        if (!MakeAtom(root, &atom, &callBack)) return 1;
        watch.Restart();
        atom.Scan();
        engineScan = std::min(engineScan, watch.Elapsed());
        engineCount = atom.m_vecTrace.size();
    }

    CStopwatch watch;
    const unsigned long long bareDeleted = BareDelete(root);
    const double bareClean = watch.Elapsed();

    // BareDelete has emptied the keys, so the values are written again to give the engine the same
    // amount of work.
    Fill(root);
    CTraceAtomReg atom;
    CKeepingCallBack callBack;
    if (!MakeAtom(root, &atom, &callBack)) return 1;
    // The scan supplies the traces to be cleaned and stays outside the timing; their number goes
    // into the totals handed to Clean.
    atom.Scan();
    TraceStatMap totals;
    totals[L"regcount"] = atom.m_vecTrace.size();
    watch.Restart();
    atom.Clean(totals);
    const double engineClean = watch.Elapsed();
    // Counted before the tree is deleted, so it shows what the clean left behind: 0 when every
    // value went.
    const unsigned long long left = BareEnum(root);
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());

    printf("values=%.0f keys=%d\n", values, kKeys);
    printf("scan:  bare RegEnumValueW %llu values %.3f s (%.0f values/s); engine %llu traces "
           "%.3f s (%.0f values/s); ratio %.2f\n",
           bareCount, bareScan, bareCount / bareScan, engineCount, engineScan,
           engineCount / engineScan, engineScan / bareScan);
    printf("clean: bare RegDeleteValueW %llu values %.3f s (%.0f values/s); engine %.3f s "
           "(%.0f values/s, %llu left); ratio %.2f\n",
           bareDeleted, bareClean, bareDeleted / bareClean, engineClean,
           atom.m_vecTrace.size() / engineClean, left, engineClean / bareClean);
    return 0;
}
