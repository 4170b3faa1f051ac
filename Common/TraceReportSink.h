// TraceReportSink.h: where a pass hands its statistics rows and its timing record. The usage
// reports that consume them plug in here; until one is installed they go nowhere.
#pragma once

#include <windows.h>

#include <string>

// Timing record of one pass.
struct RunTimingRecord {
    DWORD kind;               // 402 scan, 403 clean
    DWORD start;              // GetTickCount at the start of the pass
    DWORD end;                // GetTickCount at its end
    DWORD count;              // traces
    unsigned long long size;  // bytes
};

// One statistics row: a top-level group (kind 1) or an item (kind 2).
struct DataReportRow {
    unsigned short mode;      // the pass's: 1 scan, 2 clean
    int kind;
    std::string name;         // system ANSI code page
    std::string title;        // system ANSI code page
    BOOL recommend;
    unsigned long long total;  // filecount + regcount + tracecount
    unsigned long long filecount;
    unsigned long long regcount;
    unsigned long long tracecount;
    unsigned long long filesize;
};

class ITraceReportSink {
public:
    virtual ~ITraceReportSink() {}
    virtual void SetSource(unsigned short source) = 0;
    virtual void SetMode(unsigned short mode) = 0;
    // Sent the moment the row is complete.
    virtual void AddRow(const DataReportRow& row) = 0;
    virtual void OfferRunTiming(const RunTimingRecord& record) = 0;
    // A pass (a scan or a clean) begins: what it hands over from now on is its own.
    virtual void BeginPass() {}
};

namespace TraceReports {
// The installed sink, never null (the statistics report by default).
ITraceReportSink& Sink();
// Installs a sink (null restores the default); returns the previous one. Not owned.
ITraceReportSink* SetSink(ITraceReportSink* sink);
}  // namespace TraceReports
