// TraceReportSink.cpp: the process-wide report sink slot; the statistics report is its default.
#include "Common/TraceReportSink.h"

#include "Common/TraceClearDataReport.h"

namespace {

ITraceReportSink* volatile g_pSink = nullptr;

}  // namespace

namespace TraceReports {

ITraceReportSink& Sink() {
    ITraceReportSink* sink = g_pSink;
    return sink ? *sink : CTraceClearDataReport::GetInstance();
}

ITraceReportSink* SetSink(ITraceReportSink* sink) {
    return static_cast<ITraceReportSink*>(InterlockedExchangePointer(
        reinterpret_cast<void* volatile*>(&g_pSink), sink));
}

}  // namespace TraceReports
