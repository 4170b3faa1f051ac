// TraceReportSink.cpp: the process-wide report sink slot.
#include "Common/TraceReportSink.h"

namespace {

class CDropReports : public ITraceReportSink {
public:
    void SetSource(unsigned short) override {}
    void SetMode(unsigned short) override {}
    void AddRow(const DataReportRow&) override {}
    void OfferRunTiming(const RunTimingRecord&) override {}
};

CDropReports g_dropReports;
ITraceReportSink* volatile g_pReportSink = nullptr;

}  // namespace

namespace TraceReports {

ITraceReportSink& Sink() {
    ITraceReportSink* sink = g_pReportSink;
    return sink ? *sink : g_dropReports;
}

ITraceReportSink* SetSink(ITraceReportSink* sink) {
    return static_cast<ITraceReportSink*>(InterlockedExchangePointer(
        reinterpret_cast<void* volatile*>(&g_pReportSink), sink));
}

}  // namespace TraceReports
