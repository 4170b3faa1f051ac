// TraceFormat.h: how the host words counts, sizes and traces.
#pragma once

#include <string>

#include "WyTraceClear.h"

namespace WyTraceFormat {

// The count of name, 0 when absent (without adding it, unlike operator[]).
unsigned long long Get(const TraceStatMap& stat, const wchar_t* name);
// The trace's text field of that name, empty when absent.
std::wstring Field(const CTraceData& trace, const wchar_t* name);
// Adds every count of from into *to.
void AddInto(const TraceStatMap& from, TraceStatMap* to);
// 512 B, 1.5 KB, 3.2 MB, ... (1024 based).
std::wstring HumanSize(unsigned long long bytes);
// "files 3, 1.5 KB, registry 2, other 0".
std::wstring CountsText(const TraceStatMap& stat);
// "1 trace", "2 traces": the count and the word for one or for many.
std::wstring Plural(unsigned long long count, const wchar_t* one, const wchar_t* many);
// One line naming where a trace is: its path, key and value, table, node, ...
std::wstring Describe(const CTraceData& trace);

// Why the engine leaves a trace where it is ("a name Windows cannot use"); empty when it does not.
std::wstring LeftInPlaceText(const CTraceData& trace);
// Why the engine left an atom out ("its folder is C:\ (TEMP)"): the trace stands for the atom,
// not for something found. Empty for every other trace.
std::wstring LeftOutText(const CTraceData& trace);

}  // namespace WyTraceFormat
