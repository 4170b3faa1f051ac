// CountedTrace.cpp: the "other" traces' shared steps (see CountedTrace.h).
#include "TraceAtoms/CountedTrace.h"

#include <new>

#include "NoThrow.h"
#include "WyTraceVocabulary.h"

CTraceData* NewCountedTrace(int type, std::initializer_list<TraceText> texts) {
    CTraceData* trace = new (std::nothrow) CTraceData;
    if (!trace) return nullptr;
    try {
        trace->m_nType = type;
        for (const TraceText& text : texts) trace->m_mapString[text.first] = text.second;
        trace->m_mapNumber[TraceField::kTraceCount] = 1;
    } catch (const std::bad_alloc&) {
        delete trace;
        return nullptr;
    }
    return trace;
}

void MarkCountedTraceCleaned(CTraceData* trace, TraceStatMap* totals) {
    if (!trace) return;
    trace->m_bCheck = FALSE;
    trace->m_bCleaned = TRUE;
    SubtractCount(totals, trace->m_mapNumber, TraceField::kTraceCount);
}

void SubtractCount(TraceStatMap* totals, const TraceStatMap& counts, const wchar_t* name) {
    if (!totals) return;
    // The maps hold a handful of counts: looked through, so that no key is made for a lookup.
    const unsigned long long* count = nullptr;
    for (const auto& entry : counts)
        if (entry.first == name) count = &entry.second;
    if (!count) return;
    for (auto& entry : *totals) {
        if (entry.first != name) continue;
        entry.second -= *count < entry.second ? *count : entry.second;
        return;
    }
    // A name the totals lack is kept as 0 (left out when there is no memory for it).
    NoThrow([&] { (*totals)[name] = 0; });
}

BOOL IsNeverRemovable(const CTraceData& trace) {
    auto reason = trace.m_mapString.find(TraceField::kLeftReason);
    if (reason == trace.m_mapString.end()) return FALSE;
    const std::wstring& text = reason->second;
    const size_t refused = wcslen(TraceLeft::kRefused);
    return text == TraceLeft::kBadName ||
           (text.compare(0, refused, TraceLeft::kRefused) == 0 && text.size() > refused &&
            text[refused] == L':');
}

void MarkLeftInPlace(CTraceData* trace, const std::wstring& reason) {
    if (!trace) return;
    trace->m_mapString[TraceField::kLeftReason] = reason;
    trace->m_bCheck = FALSE;
}
