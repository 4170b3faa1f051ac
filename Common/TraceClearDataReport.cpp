// TraceClearDataReport.cpp: rows to reports (see TraceClearDataReport.h).
#include "Common/TraceClearDataReport.h"

#include "CritSecLock.h"
#include "Common/WyReportMgr.h"

CTraceClearDataReport::CTraceClearDataReport() : m_record() {
    InitializeCriticalSection(&m_cs);
}

CTraceClearDataReport::~CTraceClearDataReport() { DeleteCriticalSection(&m_cs); }

void CTraceClearDataReport::SetSource(unsigned short source) {
    CCritSecLock lock(m_cs);
    m_record.source = source;
}

void CTraceClearDataReport::SetMode(unsigned short mode) {
    CCritSecLock lock(m_cs);
    m_record.mode = mode;
}

void CTraceClearDataReport::AddRow(const DataReportRow& row) {
    CCritSecLock lock(m_cs);
    // A row names its own pass's mode: another manager's pass may have set a different one.
    if (row.mode != 0) m_record.mode = row.mode;
    m_record.kind = static_cast<unsigned short>(row.kind);
    m_record.name = row.name;
    m_record.title = row.title;
    m_record.recommend = static_cast<unsigned short>(row.recommend);
    m_record.total = row.total;
    m_record.filecount = row.filecount;
    m_record.regcount = row.regcount;
    m_record.tracecount = row.tracecount;
    m_record.filesize = row.filesize;
    m_record.reserved1 = 0;
    m_record.reserved2 = 0;
    WyReportMgr::CReportManager::GetInstance().PostStatisticsReport(m_record);
}

void CTraceClearDataReport::OfferRunTiming(const RunTimingRecord& record) {
    WyReportMgr::CReportManager::GetInstance().PostRunTimingReport(record);
}

void CTraceClearDataReport::BeginPass() { WyReportMgr::CReportManager::GetInstance().BeginPass(); }

WyReports::StatisticsRecord CTraceClearDataReport::Record() {
    CCritSecLock lock(m_cs);
    return m_record;
}
