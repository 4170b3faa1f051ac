// CountedTrace.cpp: the "other" traces' shared steps (see CountedTrace.h).
#include "TraceAtoms/CountedTrace.h"

#include <new>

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
    auto count = trace->m_mapNumber.find(TraceField::kTraceCount);
    if (!totals || count == trace->m_mapNumber.end()) return;
    auto total = totals->find(TraceField::kTraceCount);
    if (total == totals->end()) return;
    // Never wraps below zero, whatever the totals were given as.
    total->second -= count->second < total->second ? count->second : total->second;
}
