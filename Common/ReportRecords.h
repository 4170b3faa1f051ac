// ReportRecords.h: what the usage reports carry: the machine and product description (block 1
// of every report), the statistics record of report 6548 and the timing record of report 5327,
// with their encodings.
#pragma once

#include <string>
#include <vector>

#include "Common/TraceReportSink.h"

namespace WyReports {

const unsigned short kStatisticsReport = 6548;
const unsigned short kRunTimingReport = 5327;

// Block 1 of every report.
struct ReportCommonData {
    std::string installId;             // 32 lowercase hex digits
    unsigned long long clientVersion;  // four 16-bit parts, major highest
    unsigned long supplyId;
    unsigned long long account;        // signed-in messenger account, 0 for none
    unsigned short winMajor, winMinor, winBuild, winServicePack;
    unsigned short architecture;
    unsigned short language;
    unsigned long long ieVersion;      // packed as clientVersion
    unsigned long long privateBytes;   // refreshed before each send
    unsigned long long productId;
    std::string machineId;
};

// Block 2 of report 6548.
struct StatisticsRecord {
    unsigned short source;
    unsigned short mode;       // 1 scan, 2 clean
    unsigned short kind;       // 1 group, 2 item
    std::string name;
    std::string title;
    unsigned short recommend;
    unsigned long long total, filecount, regcount, tracecount, filesize;
    unsigned short reserved1, reserved2;
};

std::vector<unsigned char> EncodeCommonBlock(const ReportCommonData& data);
std::vector<unsigned char> EncodeStatisticsBlock(const StatisticsRecord& record);
std::vector<unsigned char> EncodeRunTimingBlock(const RunTimingRecord& record);

// "a.b.c.d" packed into four 16-bit parts, the first highest; 0 unless four numbers are read.
unsigned long long PackVersion(const wchar_t* text);

}  // namespace WyReports
