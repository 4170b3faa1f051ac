// ReportRecords.cpp: the blocks' field order (see ReportRecords.h).
#include "Common/ReportRecords.h"

#include <cwchar>

#include "Common/ReportBlockWriter.h"

namespace WyReports {

// The blocks carry no field tags, so the order and width of these calls are the layout; moving or
// dropping one shifts the fields after it.
std::vector<unsigned char> EncodeCommonBlock(const ReportCommonData& data) {
    CReportBlockWriter block;
    block.PutString(data.installId);
    block.PutU64(data.clientVersion);
    block.PutU32(data.supplyId);
    block.PutU64(data.account);
    block.PutU16(data.winMajor);
    block.PutU16(data.winMinor);
    block.PutU16(data.winBuild);
    block.PutU16(data.winServicePack);
    block.PutU16(data.architecture);
    block.PutU16(data.language);
    block.PutU64(data.ieVersion);
    block.PutU64(data.privateBytes);
    block.PutU64(data.productId);
    block.PutString(data.machineId);
    return block.Bytes();
}

// Takes 58 bytes plus the lengths of name and title: an empty string still costs three bytes, a
// count of 1 and its zero byte.
std::vector<unsigned char> EncodeStatisticsBlock(const StatisticsRecord& record) {
    CReportBlockWriter block;
    block.PutU16(record.source);
    block.PutU16(record.mode);
    block.PutU16(record.kind);
    block.PutString(record.name);
    block.PutString(record.title);
    block.PutU16(record.recommend);
    block.PutU64(record.total);
    block.PutU64(record.filecount);
    block.PutU64(record.regcount);
    block.PutU64(record.tracecount);
    block.PutU64(record.filesize);
    block.PutU16(record.reserved1);
    block.PutU16(record.reserved2);
    return block.Bytes();
}

// Fixed at 24 bytes, four 32-bit fields and one 64-bit, so the writer's capacity never drops a
// field here.
std::vector<unsigned char> EncodeRunTimingBlock(const RunTimingRecord& record) {
    CReportBlockWriter block;
    block.PutU32(record.kind);
    block.PutU32(record.start);
    block.PutU32(record.end);
    block.PutU32(record.count);
    block.PutU64(record.size);
    return block.Bytes();
}

unsigned long long PackVersion(const wchar_t* text) {
    unsigned parts[4] = {};
    // Text after the fourth number is ignored, while "1.2.3" yields three numbers and so 0.
    if (!text || swscanf(text, L"%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) != 4)
        return 0;
    unsigned long long packed = 0;
    for (unsigned part : parts) packed = (packed << 16) | (part & 0xFFFF);
    return packed;
}

}  // namespace WyReports
