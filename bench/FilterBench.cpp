// FilterBench.cpp: what an atom's filters cost per candidate. One run judges N file names
// (default 1,000,000) against a rule of three excluding "filename" filters ("is",
// "begin with", "end with"), twice in rotating order for 5 rounds:
//   floor:   a bare loop doing the same three comparisons with CompareStringOrdinal
//            (ignoring case), the platform's own;
//   engine:  CheckFilter of an atom that names the three filters.
// Prints the medians in nanoseconds per candidate and their ratio. Usage (under Wine):
//   FilterBench.exe [N]
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <wchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TraceAtoms/TraceAtomBase.h"
#include "TraceAtoms/TraceFilter.h"

namespace {

const int kRounds = 5;

// An atom that only judges: its filters are all the bench asks of it.
class CJudgingAtom : public CTraceAtomBase {
public:
    BOOL Scan() override { return TRUE; }
    BOOL CleanTrace(CTraceData*) override { return TRUE; }
};

LONGLONG Ticks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double NanosPerItem(LONGLONG start, LONGLONG end, size_t items) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end - start) * 1e9 / frequency.QuadPart / items;
}

// Mostly plain names, with one of each kind the filters skip every 100.
std::vector<std::wstring> MakeNames(size_t count) {
    const wchar_t* skipped[] = {L"Desktop.INI", L"THUMBS.db", L"report.Lnk"};
    std::vector<std::wstring> names;
    names.reserve(count);
    wchar_t name[32];
    for (size_t i = 0; i < count; ++i) {
        if (i % 100 < 3) {
            names.push_back(skipped[i % 100]);
            continue;
        }
        swprintf(name, 32, L"f%07u.tmp", static_cast<unsigned>(i));
        names.push_back(name);
    }
    return names;
}

bool SameIgnoringCase(const wchar_t* a, int aLength, const wchar_t* b, int bLength) {
    return CompareStringOrdinal(a, aLength, b, bLength, TRUE) == CSTR_EQUAL;
}

size_t FloorPasses(const std::vector<std::wstring>& names) {
    size_t passed = 0;
    for (const std::wstring& name : names) {
        const int length = static_cast<int>(name.size());
        const wchar_t* text = name.c_str();
        const bool skip = SameIgnoringCase(text, length, L"desktop.ini", 11) ||
                          (length >= 6 && SameIgnoringCase(text, 6, L"thumbs", 6)) ||
                          (length >= 4 && SameIgnoringCase(text + length - 4, 4, L".lnk", 4));
        if (!skip) ++passed;
    }
    return passed;
}

size_t EnginePasses(CJudgingAtom& atom, const std::vector<std::wstring>& names) {
    size_t passed = 0;
    for (const std::wstring& name : names) {
        BOOL pass = FALSE;
        if (atom.CheckFilter(L"filename", name.c_str(), &pass) && pass) ++passed;
    }
    return passed;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const size_t count = argv && argc > 1 ? wcstoul(argv[1], nullptr, 10) : 1000000;
    if (count == 0) {
        fprintf(stderr, "usage: FilterBench [N]\n");
        return 2;
    }
    TraceFilterMap& filters = GetTraceFilters();
    filters[L"benchIsDesktop"] = TraceFilter{L"filename", L"is", L"desktop.ini", FALSE};
    filters[L"benchBeginThumbs"] = TraceFilter{L"filename", L"begin with", L"thumbs", FALSE};
    filters[L"benchEndLnk"] = TraceFilter{L"filename", L"end with", L".lnk", FALSE};
    CJudgingAtom atom;
    atom.ParseFilterList(L"benchIsDesktop|benchBeginThumbs|benchEndLnk");
    const std::vector<std::wstring> names = MakeNames(count);

    std::vector<double> floor, engine;
    size_t floorPassed = 0, enginePassed = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int step = 0; step < 2; ++step) {
            const bool floorTurn = (round + step) % 2 == 0;
            const LONGLONG start = Ticks();
            if (floorTurn)
                floorPassed = FloorPasses(names);
            else
                enginePassed = EnginePasses(atom, names);
            (floorTurn ? floor : engine).push_back(NanosPerItem(start, Ticks(), count));
        }
    }
    if (floorPassed != enginePassed) {
        fprintf(stderr, "verdicts differ: floor passed %u, engine %u\n",
                static_cast<unsigned>(floorPassed), static_cast<unsigned>(enginePassed));
        return 1;
    }
    const double floorNs = Median(floor), engineNs = Median(engine);
    printf("candidates=%u passed=%u floor_ns=%.1f engine_ns=%.1f engine/floor=%.2f\n",
           static_cast<unsigned>(count), static_cast<unsigned>(enginePassed), floorNs, engineNs,
           engineNs / floorNs);
    return 0;
}
