// ReportBlockWriter.h: CReportBlockWriter, the byte encoding of a usage report's blocks: bytes
// written so far within a capacity of 64 KiB; integers big-endian; a string as its byte count
// plus one (big-endian 16-bit), its bytes and a zero byte.
//
// Contract: a write that would reach the capacity writes nothing and is not reported (a 16-bit
// value needs size + 2 < capacity, 32-bit + 4, 64-bit + 8, a string + length + 3); later writes
// that still fit go on. The block sent is the bytes written.
#pragma once

#include <string>
#include <vector>

class CReportBlockWriter {
public:
    static const size_t kCapacity = 64 * 1024;

    explicit CReportBlockWriter(size_t capacity = kCapacity);

    void PutU16(unsigned short value);
    void PutU32(unsigned long value);
    void PutU64(unsigned long long value);
    void PutString(const std::string& text);

    const unsigned char* Data() const { return m_buffer.data(); }
    size_t Size() const { return m_buffer.size(); }
    std::vector<unsigned char> Bytes() const { return m_buffer; }

private:
    bool Fits(size_t bytes) const { return m_buffer.size() + bytes < m_nCapacity; }
    void PutBigEndian(unsigned long long value, size_t bytes);

    std::vector<unsigned char> m_buffer;  // the bytes written
    size_t m_nCapacity;
};
