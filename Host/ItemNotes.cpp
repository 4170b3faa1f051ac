// ItemNotes.cpp: WyItemNotes.
#include "ItemNotes.h"

#include "RecentGuard.h"
#include "TraceFormat.h"
#include "WyTraceVocabulary.h"

namespace WyItemNotes {

std::wstring HeldBack(unsigned long long count, long long until) {
    std::wstring text = std::to_wstring(count) + L" held back";
    if (until) text += L" until " + WyRecentGuard::ClockText(until, false);
    return text;
}

std::wstring PassedOver(unsigned long long count) {
    return std::to_wstring(count) + L" passed over because an earlier clean could not remove " +
           (count == 1 ? L"it" : L"them") + L" (wytrace skipped)";
}

std::wstring InUse() { return L"in use by another program (close it to clean)"; }

std::wstring NotRecommended() { return L"not recommended: a clean takes it when named, or with --all"; }

std::wstring NewerThan(size_t count, const std::wstring& olderThan) {
    return std::to_wstring(count) + L" changed within " + olderThan + L", kept (--older-than " +
           olderThan + L")";
}

std::wstring ProgramRunning(const std::wstring& image, const std::vector<std::wstring>& titles) {
    std::wstring names;
    for (const std::wstring& title : titles) names += (names.empty() ? L"" : L", ") + title;
    return image + L" is running: close it to clean " + names;
}

std::wstring LeftOut(const CTraceData& trace) {
    const std::wstring why = WyTraceFormat::LeftOutText(trace);
    return why.empty() ? why : L"left out: " + why;
}

std::vector<std::wstring> OfTotals(const TraceStatMap& totals, long long heldBackUntil) {
    std::vector<std::wstring> notes;
    if (const unsigned long long held = WyTraceFormat::Get(totals, TraceField::kHeldBack))
        notes.push_back(HeldBack(held, heldBackUntil));
    if (const unsigned long long passed = WyTraceFormat::Get(totals, TraceField::kPassedOver))
        notes.push_back(PassedOver(passed));
    if (WyTraceFormat::Get(totals, TraceField::kInUse)) notes.push_back(InUse());
    return notes;
}

}  // namespace WyItemNotes
