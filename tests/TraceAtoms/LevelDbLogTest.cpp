// LevelDbLogTest.cpp: keys removed from a LevelDB database as a browser keeps it: the log
// format (LevelDB's checksum, records across block ends), the values gone from every replayed
// log while the other keys stay, the deletions numbered after the last write, a database the
// browser holds, and links at its files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserAtomKit.h"
#include "TraceAtoms/LevelDbLog.h"
#include "UniqueHandle.h"
#include "support/ScopedUnixLink.h"
#include "support/TestSupport.h"

namespace {

using Result = CLevelDbLog::Result;

std::string Fixed(unsigned long long value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// One write batch of puts (key, value), numbered from sequence.
std::string Batch(unsigned long long sequence,
                  const std::vector<std::pair<std::string, std::string>>& puts) {
    std::string batch = Fixed(sequence, 8) + Fixed(puts.size(), 4);
    for (const auto& put : puts) {
        batch += '\x01';
        batch += static_cast<char>(put.first.size());
        batch += put.first;
        batch += static_cast<char>(put.second.size());
        batch += put.second;
    }
    return batch;
}

std::string Log(const std::vector<std::string>& records) {
    std::string log;
    for (const std::string& record : records) log += CLevelDbLog::AppendBytes(log.size(), record);
    return log;
}

class LevelDbLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A manifest that says logs from number 3 on are replayed and the last write was 5.
        const std::string edit = std::string("\x02\x03\x03\x05\x04\x05", 6);
        ASSERT_TRUE(WyTest::WriteFileBytes(m_db + L"\\CURRENT", "MANIFEST-000002\n"));
        ASSERT_TRUE(WyTest::WriteFileBytes(m_db + L"\\MANIFEST-000002", Log({edit})));
        ASSERT_TRUE(WyTest::WriteFileBytes(m_db + L"\\LOCK", ""));
        ASSERT_TRUE(WyTest::WriteFileBytes(
            m_db + L"\\000003.log",
            Log({Batch(6, {{"21_download,g1", "http://secret.example/a.pdf"},
                           {"37_DEFAULT_16", "kept value"}}),
                 Batch(8, {{"21_download,g2", "http://other.example/b.pdf"}})})));
    }
    std::wstring Final() const { return BrowserTest::FinalPathOf(m_db); }

    WyTest::TempDir m_dir{L"leveldb"};
    std::wstring m_db = m_dir / L"shared_proto_db";
};

TEST(LevelDbFormat, ChecksumsAndRecordsAcrossBlockEnds) {
    // LevelDB's masked CRC-32C of the standard check string (CRC-32C 0xE3069283).
    const unsigned crc = 0xE3069283u;
    EXPECT_EQ(CLevelDbLog::MaskedCrc("123456789"), ((crc >> 15) | (crc << 17)) + 0xa282ead8u);
    const std::string big(40000, 'b');
    // After a record that ends the given number of bytes into the first block: room for a
    // fragment, too little for a header (padding), the block's end.
    for (size_t size : {7u, 32768u - 10, 32768u - 3, 32768u}) {
        const std::string first(size - 7, 'f');
        const std::string log = CLevelDbLog::AppendBytes(0, first) + CLevelDbLog::AppendBytes(size, big);
        const std::vector<std::string> records = CLevelDbLog::Records(log);
        ASSERT_EQ(records.size(), 2u) << size;
        EXPECT_TRUE(records[0] == first && records[1] == big) << size;
    }
    // A damaged record ends what is read; the ones before it stay.
    std::string log = Log({"first", "second"});
    log[log.size() - 1] ^= 1;
    EXPECT_EQ(CLevelDbLog::Records(log), std::vector<std::string>{"first"});
}

TEST_F(LevelDbLogTest, TheKeysValuesGoFromTheLogAndTheirDeletionsComeLast) {
    {
        CLevelDbLog db;
        ASSERT_EQ(db.Open(m_db, Final()), Result::kOk);
        EXPECT_EQ(db.LoggedKeys(),
                  (std::vector<std::string>{"21_download,g1", "21_download,g2", "37_DEFAULT_16"}));
        ASSERT_EQ(db.Delete({"21_download,g1", "21_download,gone"}), Result::kOk);
    }
    std::string log;
    ASSERT_TRUE(WyTest::ReadFileBytes(m_db + L"\\000003.log", &log));
    EXPECT_EQ(log.find("secret.example"), std::string::npos);
    EXPECT_NE(log.find("kept value"), std::string::npos);
    const std::vector<std::string> records = CLevelDbLog::Records(log);
    ASSERT_EQ(records.size(), 3u);
    // Same sequence numbers and counts; the put became a deletion; then the deletions, numbered
    // after the last write (8).
    EXPECT_EQ(records[0].substr(0, 12), Fixed(6, 8) + Fixed(2, 4));
    EXPECT_EQ(records[0].substr(12, 16), std::string("\x00\x0e", 2) + "21_download,g1");
    EXPECT_EQ(records[2].substr(0, 12), Fixed(9, 8) + Fixed(2, 4));
    CLevelDbLog again;
    ASSERT_EQ(again.Open(m_db, Final()), Result::kOk);
    EXPECT_EQ(again.LoggedKeys(), (std::vector<std::string>{"21_download,g2", "37_DEFAULT_16"}));
}

TEST_F(LevelDbLogTest, ABrowserThatHoldsItOrALinkLeavesItAsItWas) {
    std::string before;
    ASSERT_TRUE(WyTest::ReadFileBytes(m_db + L"\\000003.log", &before));
    {
        // The browser locks its LOCK file whole while it has the database open.
        UniqueFile lock(CreateFileW((m_db + L"\\LOCK").c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                    nullptr));
        OVERLAPPED whole = {};
        ASSERT_TRUE(LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));
        CLevelDbLog db;
        EXPECT_EQ(db.Open(m_db, Final()), Result::kInUse);
    }
    // The database somewhere else than the scan saw it, and its log a link to a victim.
    WyTest::TempDir outside(L"leveldbvictim");
    const std::wstring victim = outside / L"victim.log";
    ASSERT_TRUE(WyTest::WriteFileBytes(victim, before));
    CLevelDbLog moved;
    EXPECT_EQ(moved.Open(m_db, outside.path()), Result::kElsewhere);
    ASSERT_TRUE(DeleteFileW((m_db + L"\\000003.log").c_str()));
    {
        WyTest::ScopedUnixLink link(m_db + L"\\000003.log", victim);
        ASSERT_TRUE(link.made());
        CLevelDbLog linked;
        EXPECT_EQ(linked.Open(m_db, Final()), Result::kFailed);
    }
    std::string after;
    ASSERT_TRUE(WyTest::ReadFileBytes(victim, &after));
    EXPECT_TRUE(after == before);
    CLevelDbLog none;
    EXPECT_EQ(none.Open(m_dir / L"nothing", m_dir / L"nothing"), Result::kMissing);
}

}  // namespace
