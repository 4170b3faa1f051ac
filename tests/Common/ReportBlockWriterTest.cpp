// ReportBlockWriterTest.cpp: the report blocks' byte encoding: each width at the buffer's end,
// fields that do not fit skipped while later ones are still written, and the header and both
// blocks byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/ReportBlockWriter.h"
#include "Common/ReportRecords.h"
#include "IReportClient.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Characters that are not hex digits are skipped, so spaces can group the fields freely: "0001 00"
// gives the bytes 00 01 00. Digits pair up across such gaps, and a single digit left at the end is
// dropped, so a literal needs an even number of them.
Bytes Hex(const char* text) {
    Bytes bytes;
    unsigned value = 0;
    int digits = 0;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        unsigned digit;
        if (c >= '0' && c <= '9') digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
        else continue;
        value = value * 16 + digit;
        if (++digits == 2) {
            bytes.push_back(static_cast<unsigned char>(value));
            value = 0;
            digits = 0;
        }
    }
    return bytes;
}

// Adds the closing zero but not the length in front. Callers write that themselves: "clipboard"
// has nine characters, so it is preceded by 000A.
Bytes Text(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

enum Width { k16, k32, k64, kString3 };  // kString3: a 3-byte text, 6 bytes written

struct EndCase {
    Width width;
    size_t room;    // bytes left after the first field
    bool written;
};

void Put(CReportBlockWriter& block, Width width) {
    switch (width) {
        case k16: block.PutU16(0x0102); break;
        case k32: block.PutU32(0x01020304); break;
        case k64: block.PutU64(0x0102030405060708ull); break;
        case kString3: block.PutString("abc"); break;
    }
}

size_t WidthBytes(Width width) {
    switch (width) {
        case k16: return 2;
        case k32: return 4;
        case k64: return 8;
        // Two length bytes, three characters and the closing zero.
        case kString3: return 6;
    }
    return 0;
}

// With k32 and 4 bytes of room the buffer holds 6, and 2 + 4 reaches 6, so the write is refused.
// With 5 bytes of room, 6 is below 7 and it goes in. One byte at the end thus stays unused.
TEST(ReportBlockWriter, AWriteMustLeaveRoomBeforeTheEnd) {
    // cursor + width must stay below the end: a write that would reach it exactly is refused.
    const EndCase cases[] = {
        {k16, 2, false}, {k16, 3, true},  {k32, 4, false},      {k32, 5, true},
        {k64, 8, false}, {k64, 9, true},  {kString3, 6, false}, {kString3, 7, true},
    };
    for (const EndCase& c : cases) {
        CReportBlockWriter block(2 + c.room);
        // These two bytes make the check depend on the cursor. A writer that compared the width
        // with the whole buffer would accept cases that must be refused.
        block.PutU16(0);  // the cursor starts off the buffer's start
        Put(block, c.width);
        // What the second write added. A refused write must add nothing at all, not the part that
        // would have fitted.
        EXPECT_EQ(block.Size() - 2, c.written ? WidthBytes(c.width) : 0u)
            << "width " << WidthBytes(c.width) << ", room " << c.room;
    }
}

TEST(ReportBlockWriter, AFieldThatDoesNotFitIsSkippedAndLaterFieldsStillGo) {
    CReportBlockWriter block(16);
    block.PutU32(0xAABBCCDD);
    // It would need 2 + 20 + 1 = 23 bytes with 12 left. The length goes with the text, so no stray
    // prefix is left in front of the next field.
    block.PutString(std::string(20, 'x'));  // far too long: skipped
    block.PutU16(0x1122);
    block.PutU64(0x0102030405060708ull);   // 4 + 2 + 8 = 14 < 16: fits
    block.PutU16(0x3344);                  // 14 + 2 = 16: reaches the end, refused
    // The fields stand next to each other with no gap or mark where one was skipped. The numbers
    // are written with their high byte first.
    EXPECT_EQ(block.Bytes(), Hex("AABBCCDD 1122 0102030405060708"));
}

// The stored length counts the closing zero, so an empty string is not a length of 0 but 0001
// followed by one zero byte.
TEST(ReportBlockWriter, StringsCarryTheirLengthPlusOneAndAZero) {
    CReportBlockWriter block;
    block.PutString("clipboard");
    block.PutString("");
    EXPECT_EQ(block.Bytes(), Concat({Hex("000A"), Text("clipboard"), Hex("0001 00")}));
}

TEST(ReportRecords, StatisticsBlockByteForByte) {
    // Members left at zero are still written at full width, so the zero groups in the expected
    // bytes are needed to keep later fields in place.
    WyReports::StatisticsRecord record = {};
    record.mode = 1;
    record.kind = 2;
    record.name = "clipboard";
    record.title = "Clipboard";
    record.recommend = 1;
    record.total = 1;
    record.tracecount = 1;
    Bytes expected = Concat({Hex("0000 0001 0002"), Hex("000A"), Text("clipboard"), Hex("000A"),
                             Text("Clipboard"), Hex("0001"),
                             Hex("0000000000000001 0000000000000000 0000000000000000"),
                             Hex("0000000000000001 0000000000000000"), Hex("0000 0000")});
    EXPECT_EQ(WyReports::EncodeStatisticsBlock(record), expected);
}

TEST(ReportRecords, RunTimingBlockByteForByte) {
    // 403 is 0x193. Four 32-bit fields and one 64-bit field make 24 bytes, and the differing
    // digits would show two fields that had changed places.
    RunTimingRecord record = {403, 0x01020304, 0x05060708, 7, 0x1122334455667788ull};
    EXPECT_EQ(WyReports::EncodeRunTimingBlock(record),
              Hex("00000193 01020304 05060708 00000007 1122334455667788"));
}

TEST(ReportRecords, CommonBlockByteForByte) {
    WyReports::ReportCommonData data = {};
    // 32 characters and the zero give the length 0021.
    data.installId = "00112233445566778899aabbccddeeff";
    data.clientVersion = WyReports::PackVersion(L"1.2.3.4");
    data.supplyId = 9;
    data.account = 0;
    data.winMajor = 6;
    data.winMinor = 1;
    // 7601 is 0x1DB1. It appears twice in the expected bytes, here as a field of its own and again
    // as the third part of the browser version, whose last part 17514 is 0x446A.
    data.winBuild = 7601;
    data.winServicePack = 1;
    data.architecture = 0;
    data.language = 0x0409;
    data.ieVersion = WyReports::PackVersion(L"8.0.7601.17514");
    data.privateBytes = 0x100000;
    data.productId = 0;
    data.machineId = "m";
    Bytes expected = Concat({Hex("0021"), Text(data.installId), Hex("0001000200030004"),
                             Hex("00000009"), Hex("0000000000000000"),
                             Hex("0006 0001 1DB1 0001"), Hex("0000 0409"),
                             Hex("0008 0000 1DB1 446A"), Hex("0000000000100000"),
                             Hex("0000000000000000"), Hex("0002"), Text("m")});
    EXPECT_EQ(WyReports::EncodeCommonBlock(data), expected);
}

// Each part takes 16 bits, the first one highest. Three parts, an empty string and null all give
// 0, so callers get no error for a version that cannot be packed.
TEST(ReportRecords, VersionsPackFourPartsOrNothing) {
    EXPECT_EQ(WyReports::PackVersion(L"1.2.3.4"), 0x0001000200030004ull);
    EXPECT_EQ(WyReports::PackVersion(L"1.2.3"), 0u);
    EXPECT_EQ(WyReports::PackVersion(L""), 0u);
    EXPECT_EQ(WyReports::PackVersion(nullptr), 0u);
}

TEST(ReportRecords, HeaderIsEighteenLittleEndianBytes) {
    ReportHeader header = {kReportHeaderMagic, 1, 6548, 0, 0, 0};
    // The header is read straight from memory, unlike the blocks, so its numbers have the low byte
    // first: 6548 is 0x1994 and appears as 94 19. The struct must stay packed, as padding to a
    // multiple of four would make it 20 bytes instead of 18.
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(&header);
    EXPECT_EQ(Bytes(begin, begin + sizeof(header)), Hex("5CD80000 0100 9419 00000000 00000000 0000"));
}

}  // namespace
