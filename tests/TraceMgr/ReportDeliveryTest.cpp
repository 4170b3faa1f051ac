// ReportDeliveryTest.cpp: usage reports on the wire. With switches and a loopback server in the
// user's (private) configuration, a scan delivers one report 6548 per row, item before group,
// each with its header and both blocks; the timing report 5327 never arrives; the server's
// answer is the send's result. Reports leave from their own queue: a server that hangs holds
// no scan or clean up, and a server that hangs or is away costs a pass one connection, the
// rest of the pass's reports dropped; the next pass tries again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProductRegistry.h"
#include "Common/ReportQueue.h"
#include "Common/WyReportMgr.h"
#include "EngineTestKit.h"
#include "support/LoopbackReceiver.h"
#include "support/PredefKeyOverride.h"
#include "support/TestSupport.h"

using namespace EngineTest;

namespace {

using WyRegistry::kConfigKey;

class ReportDelivery : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running; without the redirection Configure
    // would write into the user's real configuration.
    void SetUp() override { ASSERT_TRUE(m_user.active()); }

    // Every report number from 5000 on is switched on; the server is this test's receiver.
    void Configure(unsigned short port) {
        // The count matches the size of the switch value written below: 640 bytes of 8 bits are
        // 5120 switches. With all bits set, a report that stays away was not held back by its
        // switch.
        ASSERT_TRUE(m_user.SetDword(kConfigKey, L"WyCfgRPTCNT", 5120));
        UniqueKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kConfigKey, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, key.put(), nullptr), ERROR_SUCCESS);
        std::vector<BYTE> all(640, 0xFF);
        ASSERT_EQ(RegSetValueExW(key.get(), L"WyCfgRPTSwitches", 0, REG_BINARY, all.data(), 640),
                  ERROR_SUCCESS);
        ASSERT_TRUE(m_user.SetString(kConfigKey, L"WyCfgRPTServer",
                                     L"127.0.0.1:" + std::to_wstring(port)));
    }

    // A port nothing listens on: a receiver that takes no connection closes it at once.
    static unsigned short ClosedPort() {
        WyTest::CLoopbackReceiver probe(0, 1);
        return probe.port();
    }

    LastCleanLock m_lastClean;
    WyTest::CPredefKeyOverride m_user{HKEY_CURRENT_USER};
};

// One row as read from a report's second block, with the fields in their order on the wire.
struct DecodedRow {
    unsigned source, mode, kind;
    std::string name, title;
    unsigned recommend;
    unsigned long long total, filecount, regcount, tracecount, filesize;
};

// Reads a string stored as a 16-bit big-endian length and its bytes, and moves the offset past
// both. The length counts the terminator, so it must be at least 1: for "a" it is 2, one character
// is returned and the offset grows by 4.
std::string StringAt(const std::vector<unsigned char>& block, size_t* offset) {
    size_t length = WyTest::BigEndian(block, *offset, 2);
    std::string text(block.begin() + *offset + 2, block.begin() + *offset + 2 + length - 1);
    *offset += 2 + length;
    return text;
}

unsigned long long U64At(const std::vector<unsigned char>& block, size_t* offset) {
    // The high half comes first. It is widened before the shift, since a 32-bit operand cannot be
    // shifted by 32.
    unsigned long long value = (static_cast<unsigned long long>(
                                    WyTest::BigEndian(block, *offset, 4)) << 32) |
                               WyTest::BigEndian(block, *offset + 4, 4);
    *offset += 8;
    return value;
}

// Only the first three fields have fixed places; the strings vary in length, so the reads after
// them must keep the wire order. For "a" and "Item A" the offset goes 6, 10, 19, 21, then 61 after
// five 8-byte numbers, which makes a block of 65 bytes.
DecodedRow Decode(const std::vector<unsigned char>& block) {
    DecodedRow row = {};
    size_t at = 0;
    row.source = WyTest::BigEndian(block, 0, 2);
    row.mode = WyTest::BigEndian(block, 2, 2);
    row.kind = WyTest::BigEndian(block, 4, 2);
    at = 6;
    row.name = StringAt(block, &at);
    row.title = StringAt(block, &at);
    row.recommend = WyTest::BigEndian(block, at, 2);
    at += 2;
    row.total = U64At(block, &at);
    row.filecount = U64At(block, &at);
    row.regcount = U64At(block, &at);
    row.tracecount = U64At(block, &at);
    row.filesize = U64At(block, &at);
    EXPECT_EQ(block.size(), at + 4) << "two zero 16-bit fields end the block";
    return row;
}

TEST_F(ReportDelivery, AScanDeliversEachRowAsItsOwnReportAndNoTimingReport) {
    WyTest::CLoopbackReceiver server(3, 1);
    ASSERT_NE(server.port(), 0);
    Configure(server.port());
    WyTest::TempDir dir(L"rpt");
    CreateDirectoryW((dir / L"a").c_str(), nullptr);
    CreateDirectoryW((dir / L"b").c_str(), nullptr);
    MakeFiles(dir / L"a", 2, 10);

    RecordingHost host;
    Manager mgr;
    ASSERT_TRUE(mgr->LoadRules(Rules(Group("grp", Item("a", FileAtom(dir / L"a"), true, "Item A") +
                                                      Item("b", FileAtom(dir / L"b")),
                                           "Group"))
                                   .c_str()));
    mgr->SetReportSource(7);
    mgr->AddScanItem(L"a");
    mgr->AddScanItem(L"b");
    ASSERT_TRUE(RunScan(mgr, host));
    ASSERT_TRUE(WyReportMgr::CReportManager::GetInstance().WaitForReports(10000));
    std::vector<WyTest::ReceivedReport> reports = server.Stop();

    ASSERT_EQ(reports.size(), 2u) << "the item row, then the group row; 5327 is retired";
    const char* names[] = {"a", "grp"};
    const char* titles[] = {"Item A", "Group"};
    for (size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const WyTest::ReceivedReport& report = reports[i];
        EXPECT_EQ(WyTest::LittleEndian(report.header, 0, 4), 55388u);
        EXPECT_EQ(WyTest::LittleEndian(report.header, 4, 2), 1u);
        EXPECT_EQ(WyTest::LittleEndian(report.header, 6, 2), 6548u);
        EXPECT_EQ(WyTest::LittleEndian(report.header, 8, 4), 0u);
        EXPECT_EQ(WyTest::LittleEndian(report.header, 12, 4), 0u);
        EXPECT_EQ(WyTest::LittleEndian(report.header, 16, 2), 0u);
        EXPECT_EQ(WyTest::BigEndian(report.block1, 0, 2), 33u) << "the installation identifier";
        DecodedRow row = Decode(report.block2);
        EXPECT_EQ(row.source, 7u);
        EXPECT_EQ(row.mode, 1u);
        EXPECT_EQ(row.kind, i == 0 ? 2u : 1u);
        EXPECT_EQ(row.name, names[i]);
        EXPECT_EQ(row.title, titles[i]);
        EXPECT_EQ(row.recommend, i == 0 ? 1u : 0u);
        EXPECT_EQ(row.total, 2u);
        EXPECT_EQ(row.filecount, 2u);
        EXPECT_EQ(row.filesize, 20u);
        EXPECT_EQ(row.regcount + row.tracecount, 0u);
    }
    // One machine description per process: the same installation identifier in both.
    EXPECT_TRUE(std::equal(reports[0].block1.begin(), reports[0].block1.begin() + 35,
                           reports[1].block1.begin()));
}

TEST_F(ReportDelivery, TheServersAnswerIsTheResultOfTheSend) {
    for (unsigned char answer : {1, 0}) {
        WyTest::CLoopbackReceiver server(1, answer);
        // Each round has a new receiver with its own port, so the server setting is written again
        // before the manager is made.
        Configure(server.port());
        WyReportMgr::CReportManager mgr;
        mgr.Init(L"");
        WyReports::StatisticsRecord record = {};
        record.name = "x";
        EXPECT_EQ(mgr.SendStatisticsReport(record), answer == 1);
        // The report arrives in both rounds, which shows that the false result comes from the
        // answer and not from a failed connection.
        EXPECT_EQ(server.Finish().size(), 1u);
    }
}

TEST_F(ReportDelivery, AgainstAClosedPortThePassStillEndsAndNothingIsSent) {
    const unsigned short closedPort = ClosedPort();
    ASSERT_NE(closedPort, 0);
    Configure(closedPort);
    WyReportMgr::CReportManager direct;
    direct.Init(L"");
    EXPECT_FALSE(direct.SendStatisticsReport(WyReports::StatisticsRecord()));

    WyTest::TempDir dir(L"rpt");
    MakeFiles(dir.path(), 1, 10);
    RecordingHost host;
    Manager mgr;
    ASSERT_TRUE(mgr->LoadRules(Rules(Item("a", FileAtom(dir.path()))).c_str()));
    mgr->AddScanItem(L"a");
    EXPECT_TRUE(RunScan(mgr, host));
}

// Items of one file each, in one group: a scan or clean of them offers one row each and the
// group's.
class ReportPass : public ReportDelivery {
protected:
    void LoadItems(Manager& mgr, int items) {
        std::string children;
        for (int i = 0; i < items; ++i) {
            const std::wstring folder = m_dir / (L"i" + std::to_wstring(i));
            CreateDirectoryW(folder.c_str(), nullptr);
            MakeFiles(folder, 1, 10);
            children += Item("i" + std::to_string(i), FileAtom(folder));
            mgr->AddScanItem(L"i" + std::to_wstring(i));
        }
        ASSERT_TRUE(mgr->LoadRules(Rules(Group("grp", children, "Group")).c_str()));
    }
    CReportQueue::Counts Since(const CReportQueue::Counts& before) {
        CReportQueue::Counts now = CReportQueue::Instance().GetCounts();
        now.attempted -= before.attempted;
        now.delivered -= before.delivered;
        now.dropped -= before.dropped;
        return now;
    }

    WyTest::TempDir m_dir{L"rptpass"};
};

TEST_F(ReportPass, AServerThatHangsHoldsNoPassAndCostsItOneConnection) {
    WyTest::CLoopbackReceiver silent(20, 1, true);
    ASSERT_NE(silent.port(), 0);
    Configure(silent.port());
    RecordingHost host;
    Manager mgr;
    LoadItems(mgr, 5);
    const CReportQueue::Counts before = CReportQueue::Instance().GetCounts();

    // The scan's six rows wait behind the first, which the server holds: the scan is over and
    // its clean runs to its end meanwhile, all its files gone.
    ASSERT_TRUE(RunScan(mgr, host));
    ASSERT_TRUE(RunClean(mgr, host));
    EXPECT_EQ(0, CountExisting({m_dir / L"i0\\f000.dat", m_dir / L"i4\\f000.dat"}));
    EXPECT_EQ(1u, silent.Accepted());
    EXPECT_FALSE(WyReportMgr::CReportManager::GetInstance().WaitForReports(0));

    // The server gives up the connection: that report failed, the rest of the scan's five and
    // the clean's six rows were not sent. The clean is a pass of its own: it tries once.
    silent.Stop();
    ASSERT_TRUE(WyReportMgr::CReportManager::GetInstance().WaitForReports(
        CReportQueue::kPassBudgetMs));
    const CReportQueue::Counts counts = Since(before);
    EXPECT_EQ(0u, counts.delivered);
    EXPECT_EQ(12u, counts.attempted + counts.dropped);
    EXPECT_LE(counts.attempted, 2u) << "one connection a pass at the most";
}

TEST_F(ReportPass, AClosedPortEndsThePassWithItsReportsDroppedAndTheNextPassTriesAgain) {
    const unsigned short closedPort = ClosedPort();
    ASSERT_NE(closedPort, 0);
    Configure(closedPort);
    RecordingHost host;
    Manager mgr;
    LoadItems(mgr, 3);
    CReportQueue::Counts before = CReportQueue::Instance().GetCounts();
    ASSERT_TRUE(RunScan(mgr, host));
    ASSERT_TRUE(WyReportMgr::CReportManager::GetInstance().WaitForReports(
        CReportQueue::kPassBudgetMs));
    CReportQueue::Counts counts = Since(before);
    EXPECT_EQ(1u, counts.attempted);
    EXPECT_EQ(3u, counts.dropped);
    EXPECT_EQ(0u, counts.delivered);

    // The server is back for the next pass, which delivers every row of its own.
    WyTest::CLoopbackReceiver server(4, 1, false, closedPort);
    ASSERT_EQ(closedPort, server.port());
    Manager again;
    LoadItems(again, 3);
    before = CReportQueue::Instance().GetCounts();
    ASSERT_TRUE(RunScan(again, host));
    ASSERT_TRUE(WyReportMgr::CReportManager::GetInstance().WaitForReports(10000));
    counts = Since(before);
    EXPECT_EQ(4u, counts.delivered);
    EXPECT_EQ(0u, counts.dropped);
    EXPECT_EQ(4u, server.Stop().size());
}

}  // namespace
