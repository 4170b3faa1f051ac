// ReportBlockWriter.cpp: big-endian fields within a bounded size (see ReportBlockWriter.h).
#include "Common/ReportBlockWriter.h"

CReportBlockWriter::CReportBlockWriter(size_t capacity) : m_nCapacity(capacity) {}

void CReportBlockWriter::PutBigEndian(unsigned long long value, size_t bytes) {
    if (!Fits(bytes)) return;
    for (size_t i = 0; i < bytes; ++i)
        m_buffer.push_back(static_cast<unsigned char>(value >> (8 * (bytes - 1 - i))));
}

void CReportBlockWriter::PutU16(unsigned short value) { PutBigEndian(value, 2); }
void CReportBlockWriter::PutU32(unsigned long value) { PutBigEndian(value, 4); }
void CReportBlockWriter::PutU64(unsigned long long value) { PutBigEndian(value, 8); }

void CReportBlockWriter::PutString(const std::string& text) {
    // The count field is 16 bits: a longer text could not be described.
    if (text.size() + 1 > 0xFFFF || !Fits(text.size() + 3)) return;
    PutBigEndian(text.size() + 1, 2);
    m_buffer.insert(m_buffer.end(), text.begin(), text.end());
    m_buffer.push_back(0);
}
