// ResultWords.cpp: WyResultWords.
#include "ResultWords.h"

#include "AbsentItems.h"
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

// The traces of one fate under a heading, at most kListedPerSection of them, each on the line
// the console lists it with.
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
            text += WyTraceResults::TraceLine(item, entry, 0) + L"\r\n";
            ++listed;
        }
    if (text.empty()) return text;
    if (more) text += L"  \x2026 and " + std::to_wstring(more) + L" more\r\n";
    return WyDesktopText::Load(heading) + L"\r\n" + text;
}

// One line per item that has traces or notes: "  Title: counts" (and "; notes") in the words
// of the resource.
std::wstring ItemLines(const std::vector<ItemResult>& results, UINT words, UINT noted) {
    std::wstring text;
    for (const ItemResult& item : results) {
        if (item.traces.empty() && item.notes.empty()) continue;
        const std::wstring title = WyTraceResults::Title(*item.node);
        const std::wstring notes = WyTraceResults::NotesText(item);
        const std::wstring counts = CountsOf(item.totals);
        text += (notes.empty() ? WyDesktopText::Format(words, {title, counts})
                               : WyDesktopText::Format(noted, {title, counts, notes})) +
                L"\r\n";
    }
    return text;
}

}  // namespace

std::wstring CountsOf(const TraceStatMap& totals) {
    return WyDesktopText::CountsInWords(
        Count(totals, TraceField::kFileCount), Count(totals, TraceField::kFileSize),
        Count(totals, TraceField::kRegCount), Count(totals, TraceField::kTraceCount));
}

std::wstring ItemLabel(const ItemResult& item) {
    const std::wstring title = WyTraceResults::Title(*item.node);
    const std::wstring counts =
        item.traces.empty() ? WyDesktopText::Load(IDS_NOTHING_FOUND) : CountsOf(item.totals);
    const std::wstring notes = WyTraceResults::NotesText(item);
    return notes.empty() ? WyDesktopText::Format(IDS_ITEM_COUNTS, {title, counts})
                         : WyDesktopText::Format(IDS_ITEM_COUNTS_NOTED, {title, counts, notes});
}

std::wstring FoundSummary(const std::vector<ItemResult>& results, bool stopped) {
    const std::wstring summary = WyTraceResults::FoundSummary(results);
    return stopped ? summary + L" " + WyDesktopText::Load(IDS_STOPPED) : summary;
}

std::wstring Notices(const ScanOutcome& scan) {
    std::wstring text;
    for (const std::wstring& notice : scan.notices) text += notice + L"\r\n";
    return text;
}

std::wstring AfterScan(const ScanOutcome& scan, const std::vector<std::wstring>& absent) {
    std::wstring text = Notices(scan);
    const std::wstring held = WyScanFlow::HeldBackSentence(scan);
    if (!held.empty()) text += held + L"\r\n";
    if (!absent.empty())
        text += WyDesktopText::Format(IDS_ABSENT_ITEMS, {WyAbsentItems::ShortList(absent)}) +
                L"\r\n";
    return text + FoundSummary(scan.results, scan.stopped) + L"\r\n" +
           ItemLines(scan.results, IDS_ITEM_FOUND, IDS_ITEM_FOUND_NOTED);
}

std::wstring AfterClean(const std::vector<ItemResult>& results, bool stopped) {
    const std::vector<ItemResult> removed = WyTraceResults::WithFate(results, TraceFate::kRemoved);
    std::wstring text = WyTraceResults::CleanSummary(results) + L"\r\n";
    if (stopped) text += WyDesktopText::Load(IDS_STOPPED) + L"\r\n";
    text += ItemLines(removed, IDS_ITEM_REMOVED, IDS_ITEM_REMOVED);
    text += Section(results, TraceFate::kLeft, IDS_LEFT_IN_PLACE);
    text += Section(results, TraceFate::kKept, IDS_KEPT_HEADING);
    text += Section(results, TraceFate::kNotReached, IDS_NOT_REACHED_HEADING);
    if (Count(WyTraceResults::Total(removed), TraceField::kRegCount))
        text += WyDesktopText::Load(IDS_UNDO_HINT) + L"\r\n";
    return text;
}

}  // namespace WyResultWords
