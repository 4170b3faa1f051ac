// CleanHistoryRow.cpp: the clean-history row written for one handled trace.
#include "TraceAtoms/CleanHistoryRow.h"

BOOL MakeCleanHistoryRow(const CTraceData&, CleanHistoryRow*) { return FALSE; }
