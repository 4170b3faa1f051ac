// TraceReportSink.cpp: the process-wide report sink slot. Its default is the statistics report,
// built on the first row.
#include "Common/TraceReportSink.h"

#include "Common/SinkSlot.h"
#include "Common/TraceClearDataReport.h"

namespace {

class CDataReport : public ITraceReportSink {
public:
    void SetSource(unsigned short source) override {
        CTraceClearDataReport::GetInstance().SetSource(source);
    }
    void SetMode(unsigned short mode) override { CTraceClearDataReport::GetInstance().SetMode(mode); }
    void AddRow(const DataReportRow& row) override { CTraceClearDataReport::GetInstance().AddRow(row); }
    void OfferRunTiming(const RunTimingRecord& record) override {
        CTraceClearDataReport::GetInstance().OfferRunTiming(record);
    }
    void BeginPass() override { CTraceClearDataReport::GetInstance().BeginPass(); }
};

CDataReport g_dataReport;
CSinkSlot<ITraceReportSink> g_reportSlot(g_dataReport);

}  // namespace

namespace TraceReports {

ITraceReportSink& Sink() { return g_reportSlot.Get(); }
ITraceReportSink* SetSink(ITraceReportSink* sink) { return g_reportSlot.Set(sink); }

}  // namespace TraceReports
