// TraceClearDataReport.h: CTraceClearDataReport, the statistics report of the trace engine:
// each group and item row of a pass becomes one report 6548, each pass's timing record is
// offered as report 5327; both leave from the report queue. The process's report sink unless a
// test installs its own.
#pragma once

#include <windows.h>

#include "Common/ReportRecords.h"
#include "Common/Singleton.h"
#include "Common/TraceReportSink.h"

class CTraceClearDataReport : public ITraceReportSink,
                              public WyUtils::CSingleton<CTraceClearDataReport> {
public:
    CTraceClearDataReport();
    ~CTraceClearDataReport() override;
    CTraceClearDataReport(const CTraceClearDataReport&) = delete;
    CTraceClearDataReport& operator=(const CTraceClearDataReport&) = delete;

    void SetSource(unsigned short source) override;
    void SetMode(unsigned short mode) override;
    void AddRow(const DataReportRow& row) override;
    void OfferRunTiming(const RunTimingRecord& record) override;
    void BeginPass() override;

    // The record as the last row left it.
    WyReports::StatisticsRecord Record();

private:
    // Record and send under one lock: two managers of one process may report at once.
    CRITICAL_SECTION m_cs;
    WyReports::StatisticsRecord m_record;
};
