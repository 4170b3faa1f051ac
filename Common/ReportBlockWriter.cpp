// ReportBlockWriter.cpp: big-endian fields into a bounded buffer (see ReportBlockWriter.h).
#include "Common/ReportBlockWriter.h"

CReportBlockWriter::CReportBlockWriter(size_t capacity) : m_buffer(capacity, 0), m_nCursor(0) {}

void CReportBlockWriter::PutBigEndian(unsigned long long value, size_t bytes) {
    if (!Fits(bytes)) return;
    for (size_t i = 0; i < bytes; ++i)
        m_buffer[m_nCursor + i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
    m_nCursor += bytes;
}

void CReportBlockWriter::PutU16(unsigned short value) { PutBigEndian(value, 2); }
void CReportBlockWriter::PutU32(unsigned long value) { PutBigEndian(value, 4); }
void CReportBlockWriter::PutU64(unsigned long long value) { PutBigEndian(value, 8); }

void CReportBlockWriter::PutString(const std::string& text) {
    // The count field is 16 bits: a longer text could not be described.
    if (text.size() + 1 > 0xFFFF || !Fits(text.size() + 3)) return;
    PutBigEndian(text.size() + 1, 2);
    for (char c : text) m_buffer[m_nCursor++] = static_cast<unsigned char>(c);
    m_buffer[m_nCursor++] = 0;
}

std::vector<unsigned char> CReportBlockWriter::Bytes() const {
    return std::vector<unsigned char>(m_buffer.begin(), m_buffer.begin() + m_nCursor);
}
