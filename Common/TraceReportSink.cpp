// TraceReportSink.cpp: the process-wide report sink slot.
#include "Common/TraceReportSink.h"

#include "Common/SinkSlot.h"

namespace {

class CDropReports : public ITraceReportSink {
public:
    void SetSource(unsigned short) override {}
    void SetMode(unsigned short) override {}
    void AddRow(const DataReportRow&) override {}
    void OfferRunTiming(const RunTimingRecord&) override {}
};

CDropReports g_dropReports;
CSinkSlot<ITraceReportSink> g_reportSlot(g_dropReports);

}  // namespace

namespace TraceReports {

ITraceReportSink& Sink() { return g_reportSlot.Get(); }
ITraceReportSink* SetSink(ITraceReportSink* sink) { return g_reportSlot.Set(sink); }

}  // namespace TraceReports
