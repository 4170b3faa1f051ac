// CleanHistoryRow.h: the clean-history row written for one handled trace. The history is shared
// by every user of the machine: a row of an address (typed or visited) keeps its site only.
#pragma once

#include <windows.h>

#include <string>

#include "WyTraceClear.h"

struct CleanHistoryRow {
    std::string strType;     // "File", "Reg", ...
    std::wstring strPath;    // where the trace was, composed from its text fields
    long long llFileSize = 0;  // bytes for files, 0 for the rest
};

// Builds the row for a trace; FALSE (row untouched) for a type that has no history.
BOOL MakeCleanHistoryRow(const CTraceData& trace, CleanHistoryRow* row);

// The site of an address, for the history, as the browser atoms record one: its scheme and host
// ("https://host"), without user, password, port, path, query or fragment, "file:" for a local
// file; the host alone for an address written without a scheme ("host/path").
std::wstring SiteOfAddress(const std::wstring& address);
