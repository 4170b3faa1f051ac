// ResultWords.cpp: WyResultWords.
#include "ResultWords.h"

#include "DesktopText.h"
#include "Resource.h"
#include "TraceFormat.h"
#include "WyTraceVocabulary.h"

namespace WyResultWords {

namespace {

const size_t kListedPerSection = 200;  // traces named under each heading

unsigned long long Count(const TraceStatMap& stat, const wchar_t* name) {
    return WyTraceFormat::Get(stat, name);
}

// "  item:index  size  description  [note]", as the console lists a trace.
std::wstring TraceLine(const ItemResult& item, const TraceEntry& entry) {
    const CTraceData& trace = *entry.trace;
    std::wstring line = L"  " + item.node->m_strName + L":" + std::to_wstring(entry.index) + L"  ";
    if (Count(trace.m_mapNumber, TraceField::kFileCount))
        line += WyTraceFormat::HumanSize(Count(trace.m_mapNumber, TraceField::kFileSize)) + L"  ";
    return line + WyTraceFormat::Describe(trace) + WyTraceResults::Note(entry);
}

// The traces of one fate under a heading, at most kListedPerSection of them.
std::wstring Section(const std::vector<ItemResult>& results, TraceFate fate, UINT heading) {
    std::wstring text;
    size_t listed = 0, more = 0;
    for (const ItemResult& item : results)
        for (const TraceEntry& entry : item.traces) {
            if (entry.fate != fate) continue;
            if (listed == kListedPerSection) {
                ++more;
                continue;
            }
            text += TraceLine(item, entry) + L"\r\n";
            ++listed;
        }
    if (text.empty()) return text;
    if (more) text += L"  \x2026 and " + std::to_wstring(more) + L" more\r\n";
    return WyDesktopText::Load(heading) + L"\r\n" + text;
}

// One line per item that has traces: "  Title: counts" in the words of the resource.
std::wstring ItemLines(const std::vector<ItemResult>& results, UINT words) {
    std::wstring text;
    for (const ItemResult& item : results)
        if (!item.traces.empty())
            text += WyDesktopText::Format(words, {TitleOf(*item.node), CountsOf(item.totals)}) +
                    L"\r\n";
    return text;
}

}  // namespace

std::wstring TitleOf(const TraceNode& node) {
    return node.m_strTitle.empty() ? node.m_strName : node.m_strTitle;
}

std::wstring CountsOf(const TraceStatMap& totals) {
    return WyDesktopText::CountsInWords(
        Count(totals, TraceField::kFileCount), Count(totals, TraceField::kFileSize),
        Count(totals, TraceField::kRegCount), Count(totals, TraceField::kTraceCount));
}

std::wstring FoundSummary(const std::vector<ItemResult>& results, bool stopped) {
    const std::wstring traces = std::to_wstring(WyTraceResults::TraceCount(results));
    const std::wstring size =
        WyTraceFormat::HumanSize(Count(WyTraceResults::Total(results), TraceField::kFileSize));
    const size_t kept = WyTraceResults::KeptCount(results);
    std::wstring summary =
        kept ? WyDesktopText::Format(IDS_FOUND_KEPT, {traces, size, std::to_wstring(kept)})
             : WyDesktopText::Format(IDS_FOUND, {traces, size});
    return stopped ? summary + L" " + WyDesktopText::Load(IDS_STOPPED) : summary;
}

std::wstring AfterScan(const std::vector<ItemResult>& results, const std::wstring& heldBack,
                       bool stopped) {
    std::wstring text;
    if (!heldBack.empty()) text += heldBack + L"\r\n";
    return text + FoundSummary(results, stopped) + L"\r\n" + ItemLines(results, IDS_ITEM_FOUND);
}

std::wstring AfterClean(const std::vector<ItemResult>& results, bool stopped) {
    const std::vector<ItemResult> removed = WyTraceResults::WithFate(results, TraceFate::kRemoved);
    std::wstring text = WyTraceResults::CleanSummary(results) + L"\r\n";
    if (stopped) text += WyDesktopText::Load(IDS_STOPPED) + L"\r\n";
    text += ItemLines(removed, IDS_ITEM_REMOVED);
    text += Section(results, TraceFate::kLeft, IDS_LEFT_IN_PLACE);
    text += Section(results, TraceFate::kKept, IDS_KEPT_HEADING);
    text += Section(results, TraceFate::kNotReached, IDS_NOT_REACHED_HEADING);
    if (Count(WyTraceResults::Total(removed), TraceField::kRegCount))
        text += WyDesktopText::Load(IDS_UNDO_HINT) + L"\r\n";
    return text;
}

}  // namespace WyResultWords
