// CleanHistoryRow.h: the clean-history row written for one handled trace.
#pragma once

#include <windows.h>

#include <string>

#include "WyTraceClear.h"

struct CleanHistoryRow {
    std::string strType;     // "File", "Reg", ...
    std::wstring strPath;    // where the trace was, composed from its text fields
    long long llFileSize = 0;  // bytes for files, 0 for the rest
};

// Builds the row for a trace; FALSE (row untouched) for a type that has no history and for a
// trace that was left in place ("leftreason").
BOOL MakeCleanHistoryRow(const CTraceData& trace, CleanHistoryRow* row);
