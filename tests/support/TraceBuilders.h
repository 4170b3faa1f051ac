// TraceBuilders.h: traces made by hand, as an atom would make them.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <utility>

#include "WyTraceClear.h"

namespace WyTest {

// A fresh trace (no reference held) with the given type, texts and counts.
inline CTraceData* MakeTrace(int type,
                             std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> texts,
                             std::initializer_list<std::pair<const wchar_t*, unsigned long long>>
                                 counts = {}) {
    CTraceData* trace = new CTraceData;
    trace->m_nType = type;
    for (const auto& text : texts) trace->m_mapString[text.first] = text.second;
    for (const auto& count : counts) trace->m_mapNumber[count.first] = count.second;
    return trace;
}

// A held trace with the counts that are not zero, as the manager sums them.
inline CTraceDataPtr MakeCountTrace(unsigned long long filecount, unsigned long long filesize,
                                    unsigned long long regcount = 0,
                                    unsigned long long tracecount = 0) {
    CTraceDataPtr trace(new CTraceData);
    const std::pair<const wchar_t*, unsigned long long> counts[] = {{L"filecount", filecount},
                                                                   {L"filesize", filesize},
                                                                   {L"regcount", regcount},
                                                                   {L"tracecount", tracecount}};
    for (const auto& count : counts)
        if (count.second) trace->m_mapNumber[count.first] = count.second;
    return trace;
}

}  // namespace WyTest
