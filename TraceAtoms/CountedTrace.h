// CountedTrace.h: the traces that count as "other" ("tracecount" 1): making one and marking it
// handled, shared by the atoms whose traces are no files; and taking a handled trace's counts
// off the running totals, and telling a trace that stays where it is, shared by every atom.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "WyTraceClear.h"

typedef std::pair<const wchar_t*, std::wstring> TraceText;

// A new trace of the type with the text fields and "tracecount" 1; null when out of memory.
CTraceData* NewCountedTrace(int type, std::initializer_list<TraceText> texts);
// Deselects the trace, marks it handled and takes its "tracecount" off the running totals.
void MarkCountedTraceCleaned(CTraceData* trace, TraceStatMap* totals);
// Takes a trace's count of that name off the running total of the name (a total the totals lack
// is kept as 0); never below zero, whatever the totals were given as. Throws nothing.
void SubtractCount(TraceStatMap* totals, const TraceStatMap& counts, const wchar_t* name);

// TRUE for a trace no clean can remove (a name Windows cannot use, an atom that stands for a
// refused folder): never selected nor handed to CleanTrace.
BOOL IsNeverRemovable(const CTraceData& trace);
// Leaves the trace as it is and says why ("leftreason"): deselected, not handled, its counts
// kept. Throws std::bad_alloc.
void MarkLeftInPlace(CTraceData* trace, const std::wstring& reason);
