// WyReportMgrTest.cpp: which reports the report manager lets go: the client library choice, the
// configured switches (none configured: nothing enabled), retired numbers, numbers below the
// first report, the switches a peer process shares, and the machine description it sends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ProductRegistry.h"
#include "UniqueHandle.h"
#include "Common/WyReportMgr.h"
#include "support/PredefKeyOverride.h"
#include "support/ScopedUnixLink.h"
#include "support/TestSupport.h"

namespace {

using WyReportMgr::CReportManager;

using WyRegistry::kConfigKey;

// Each test's settings live in hives private to its process.
class ReportGate : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. Without both overrides in force, the
    // settings written below would land in the real hives.
    void SetUp() override {
        ASSERT_TRUE(m_user.active());
        ASSERT_TRUE(m_machine.active());
    }

public:  // the switch table's rows call these
    // Sets the number of switch bits and nothing else. Count and bytes are written separately so
    // that a row can make them disagree or leave one out.
    void SetBits(DWORD bits) { ASSERT_TRUE(m_user.SetDword(kConfigKey, L"WyCfgRPTCNT", bits)); }
    void SetSwitches(const std::vector<BYTE>& bytes) {
        UniqueKey key;
        // Goes through HKEY_CURRENT_USER, which m_user redirects, and creates the key if an
        // earlier step deleted it.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kConfigKey, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, key.put(), nullptr), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key.get(), L"WyCfgRPTSwitches", 0, REG_BINARY, bytes.data(),
                                 static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
    }
    // Switches enabling exactly the given numbers (all from 5000 on).
    void Enable(std::initializer_list<unsigned> numbers, DWORD bits = 2000) {
        // Rounds up to whole bytes: the default 2000 bits give 250 bytes, covering 5000 to 6999.
        std::vector<BYTE> bytes((bits + 7) / 8, 0);
        // Lowest bit first within each byte: 6548 is bit 1548, so byte 193, mask 0x10. A number
        // must lie from 5000 up to, but not including, 5000 + bits, or the index falls outside the
        // vector.
        for (unsigned n : numbers) bytes[(n - 5000) / 8] |= BYTE(1u << ((n - 5000) % 8));
        SetBits(bits);
        SetSwitches(bytes);
    }
protected:
    // A manager whose shared blocks carry names of this test alone.
    void Start(CReportManager& mgr, const wchar_t* library = L"") {
        mgr.SetSharedBlockNamesForTest(m_lockName, m_dataName);
        // Holds the result of the latest Start, so a test that starts several managers has to
        // check it before the next one.
        m_loaded = mgr.Init(library);
    }

    WyTest::CPredefKeyOverride m_user{HKEY_CURRENT_USER};
    WyTest::CPredefKeyOverride m_machine{HKEY_LOCAL_MACHINE};
    // Unique names keep a test from meeting blocks published by another process or another test.
    std::wstring m_lockName = WyTest::UniqueName(L"WyRptLock");
    std::wstring m_dataName = WyTest::UniqueName(L"WyRpt");
    bool m_loaded = false;
};

TEST_F(ReportGate, WithoutAnAcceptedLibraryNothingLoadsButSettingsAreRead) {
    ASSERT_TRUE(m_machine.SetString(L"SOFTWARE\\Halvorn\\Sweepkit", L"Version", L"2.3.4.5"));
    ASSERT_TRUE(m_machine.SetDword(L"SOFTWARE\\Halvorn\\Sweepkit", L"SupplyID", 77));
    Enable({6548});
    WyTest::TempDir dir(L"vq");
    std::wstring notAnImage = dir / L"vq.dll";
    ASSERT_TRUE(WyTest::WriteFileBytes(notAnImage, "MZ but nothing more"));
    // Three ways to be refused: a file that begins like an image but is none, a path with no file,
    // and a name that is not the library's.
    const std::wstring refused[] = {notAnImage, dir / L"missing.dll",
                                    WyTest::ExeFolder() + L"\\wytrace.exe"};
    for (const std::wstring& path : refused) {
        CReportManager mgr;
        Start(mgr, path.c_str());
        EXPECT_FALSE(m_loaded) << WyTest::ToUtf8(path);
        EXPECT_FALSE(mgr.IsClientLoaded());
        EXPECT_EQ(mgr.ClientVersion(), 0x0002000300040005ull);
        EXPECT_EQ(mgr.SupplyId(), 77u);
        EXPECT_TRUE(mgr.IsReportEnabled(6548)) << "the switches were read all the same";
        // The switch for 6548 is on, as the line above shows, so here it is the missing library
        // that stops the report.
        EXPECT_FALSE(mgr.SendStatisticsReport(WyReports::StatisticsRecord()));
    }
}

TEST_F(ReportGate, TheLibraryBesideTheHostIsChosenAndTheBuildVersionIsTheFallback) {
    CReportManager mgr;
    // An empty library name leaves the choice to the manager. The test's private hives hold no
    // Version or SupplyID, so the fallback version and a supply id of 0 are expected.
    Start(mgr);
    EXPECT_TRUE(m_loaded);
    EXPECT_EQ(mgr.ClientVersion(), WyReports::PackVersion(L"1.0.0.1"));
    EXPECT_EQ(mgr.SupplyId(), 0u);
    CReportManager second;
    Start(second, (WyTest::ExeFolder() + L"\\vq.dll").c_str());
    EXPECT_TRUE(m_loaded);
    EXPECT_TRUE(second.Init(L"")) << "a second Init of a loaded manager only counts";
}

// configure gets the fixture as a plain ReportGate pointer. A test body is a member of a derived
// class and could not reach protected members through such a pointer, which is why the helpers it
// calls are public.
struct SwitchCase {
    const char* label;
    std::function<void(ReportGate*)> configure;
    unsigned number;
    bool enabled;
};

TEST_F(ReportGate, SwitchTable) {
    // Each row: what is configured, and whether that number may go.
    auto none = [](ReportGate*) {};
    auto only6548 = [](ReportGate* t) { t->Enable({6548}); };
    auto all = [](ReportGate* t) {
        // 5120 bits fill exactly 640 bytes and cover 5000 to 10119, so 10120 is the first number
        // beyond the table.
        t->SetBits(5120);
        t->SetSwitches(std::vector<BYTE>(640, 0xFF));
    };
    auto shortValue = [](ReportGate* t) {  // fewer bytes than the count: the rest stay on
        t->SetBits(4096);
        // The single zero byte covers 5000 to 5007 and turns them off. 6548 lies in byte 193,
        // which the value does not reach, so it keeps its preset and stays on.
        t->SetSwitches(std::vector<BYTE>(1, 0x00));
    };
    auto hugeCount = [](ReportGate* t) {
        t->SetBits(0xFFFFFFFF);
        t->SetSwitches(std::vector<BYTE>(640, 0xFF));
    };
    auto zeroCount = [](ReportGate* t) {
        t->SetBits(0);
        t->SetSwitches(std::vector<BYTE>(640, 0xFF));
    };
    auto countOnly = [](ReportGate* t) { t->SetBits(5120); };
    // The retired numbers are tested with every bit set, which shows that retirement outranks the
    // switches. 4999 is checked because 4999 - 5000 in unsigned arithmetic becomes a huge index,
    // not a negative one.
    const SwitchCase cases[] = {
        {"nothing configured", none, 6548, false},
        {"nothing configured", none, 5000, false},
        {"6548 only", only6548, 6548, true},
        {"6548 only", only6548, 6549, false},
        {"6548 only", only6548, 5327, false},
        {"all on", all, 6548, true},
        {"all on: 5327 is retired", all, 5327, false},
        {"all on: 5006 is retired", all, 5006, false},
        {"all on: 5452 is retired", all, 5452, false},
        {"all on: 5453 is not", all, 5453, true},
        {"all on: below 5000 wraps past the table", all, 4999, false},
        {"all on: beyond the table", all, 5000 + 5120, false},
        {"a short value keeps the preset bits", shortValue, 5000, false},
        {"a short value keeps the preset bits", shortValue, 6548, true},
        {"a bit count of 0xFFFFFFFF is no configuration", hugeCount, 6548, false},
        {"a bit count of 0 is no configuration", zeroCount, 6548, false},
        {"a count without switches", countOnly, 6548, false},
    };
    for (const SwitchCase& c : cases) {
        // Clears what the previous row stored. Otherwise the count-only row would find the 640
        // bytes of the zero-count row before it and turn 6548 on. The result is ignored, as the
        // key may not exist yet.
        RegDeleteTreeW(HKEY_CURRENT_USER, kConfigKey);
        c.configure(this);
        // A new manager for each row, since the settings are read when it is started.
        CReportManager mgr;
        Start(mgr);
        EXPECT_EQ(mgr.IsReportEnabled(c.number), c.enabled) << c.label << ": " << c.number;
    }
}

// A peer's published switches: the lock block holds the size of the data block.
class PeerBlocks {
public:
    PeerBlocks(const std::wstring& lockName, const std::wstring& dataName,
               const std::vector<BYTE>& switches) {
        // Four bytes, the size of the one LONG it holds. Backed by the paging file, the block
        // starts out as zeros.
        m_lock.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4,
                                        lockName.c_str()));
        m_data.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(switches.size()), dataName.c_str()));
        UniqueView lockView(MapViewOfFile(m_lock.get(), FILE_MAP_WRITE, 0, 0, 4));
        UniqueView dataView(MapViewOfFile(m_data.get(), FILE_MAP_WRITE, 0, 0, switches.size()));
        // Leaves the size at 0 when a view is missing. The test then sees 6548 still allowed and
        // fails there.
        if (!lockView || !dataView) return;
        // The switches are copied before the size is stored, so a reader that finds a size other
        // than 0 also finds the bytes in place.
        memcpy(dataView.get(), switches.data(), switches.size());
        *static_cast<LONG*>(lockView.get()) = static_cast<LONG>(switches.size());
    }

private:
    // The two handles keep the named blocks alive after the constructor's views are unmapped.
    // Destroying the object closes them, which is how the test withdraws the peer.
    UniqueHandle m_lock;
    UniqueHandle m_data;
};

TEST_F(ReportGate, APeersSharedSwitchesCanOnlyTurnReportsOff) {
    Enable({6548, 6549});
    // 200 bytes cover 5000 to 6599, enough for the three numbers asked about.
    std::vector<BYTE> peer(200, 0xFF);
    peer[(6548 - 5000) / 8] &= BYTE(~(1u << ((6548 - 5000) % 8)));  // the peer turns 6548 off
    CReportManager mgr;
    // Started before the peer exists. The answers below change with the blocks, so the manager has
    // to look for them at each query and not just in Init.
    Start(mgr);
    EXPECT_TRUE(mgr.IsReportEnabled(6548)) << "no peer block: allowed";
    {
        PeerBlocks blocks(m_lockName, m_dataName, peer);
        EXPECT_FALSE(mgr.IsReportEnabled(6548));
        EXPECT_TRUE(mgr.IsReportEnabled(6549));
        // The peer's bit for 6550 is on while our own is off: a report needs both.
        EXPECT_FALSE(mgr.IsReportEnabled(6550)) << "still needs our own switch";
    }
    // Only a lock block, holding 0: allowed.
    UniqueHandle lockOnly(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4,
                                             m_lockName.c_str()));
    // Nothing was written to the new block, so its size reads as 0 and the peer has no say.
    EXPECT_TRUE(mgr.IsReportEnabled(6548));
}

TEST_F(ReportGate, TheSharedBlocksAreNeverCreatedHere) {
    Enable({6548});
    CReportManager mgr;
    Start(mgr);
    // Asked first, because the query is what looks for the blocks. The opens below find existing
    // blocks and never create one, so they show whether the query left any behind.
    ASSERT_TRUE(mgr.IsReportEnabled(6548));
    UniqueHandle lockBlock(OpenFileMappingW(FILE_MAP_READ, FALSE, m_lockName.c_str()));
    UniqueHandle dataBlock(OpenFileMappingW(FILE_MAP_READ, FALSE, m_dataName.c_str()));
    EXPECT_FALSE(lockBlock.valid());
    EXPECT_FALSE(dataBlock.valid());
}

TEST_F(ReportGate, TheServerComesFromTheConfigurationAndDefaultsToLoopback) {
    // A bad port costs only the port, but a missing host costs the whole value: ":4000" falls back
    // to the default host and to port 36688 as well. 70000 is invalid because a port has 16 bits.
    struct ServerCase {
        const wchar_t* value;  // null: not configured
        const char* host;
        unsigned short port;
    } cases[] = {
        {nullptr, "127.0.0.1", 36688},
        {L"127.0.0.2", "127.0.0.2", 36688},
        {L"localhost:4000", "localhost", 4000},
        {L"127.0.0.1:0", "127.0.0.1", 36688},       // an invalid port keeps the default
        {L"127.0.0.1:70000", "127.0.0.1", 36688},
        {L":4000", "127.0.0.1", 36688},
    };
    for (const ServerCase& c : cases) {
        // Removes the previous row's server, so each row is judged on its own value.
        RegDeleteTreeW(HKEY_CURRENT_USER, kConfigKey);
        if (c.value) {
            ASSERT_TRUE(m_user.SetString(kConfigKey, L"WyCfgRPTServer", c.value));
        }
        CReportManager mgr;
        Start(mgr);
        EXPECT_EQ(mgr.ServerHost(), c.host) << (c.value ? WyTest::ToUtf8(c.value) : "none");
        EXPECT_EQ(mgr.ServerPort(), c.port);
    }
}

TEST_F(ReportGate, APreviewWritesEachOfferedReportWithItsVerdictAndSendsNothing) {
    // 5327 is switched on as well, so its verdict must come from being retired and not from a
    // switch that is off.
    Enable({6548, 5327});
    WyTest::TempDir dir(L"preview");
    std::wstring file = dir / L"reports.txt";
    CReportManager mgr;
    mgr.SetPreviewFileForTest(file);
    Start(mgr);
    WyReports::StatisticsRecord record = {};
    record.name = "a";
    // False even though the verdict reads "would be sent": the result tells whether a report went
    // out, and a preview sends none.
    EXPECT_FALSE(mgr.SendStatisticsReport(record));
    EXPECT_FALSE(mgr.SendRunTimingReport(RunTimingRecord{402, 1, 2, 3, 4}));
    std::string text;
    ASSERT_TRUE(WyTest::ReadFileBytes(file, &text));
    // Despite its name, this is the offset of the first line's end. The 5327 line is searched for
    // from there, which also proves the order of the lines.
    size_t second = text.find("\r\n");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.find("report 6548 verdict=would be sent "), 0u) << text;
    EXPECT_NE(text.find("report 5327 verdict=retired", second), std::string::npos) << text;
    EXPECT_NE(text.find("header=5cd8000001009419"), std::string::npos);
    EXPECT_NE(text.find(" block1=0021"), std::string::npos) << "the machine description is shown";
}

// A preview file whose name is a link takes no line: neither the file it leads to, nor a file
// made where a dangling one points.
TEST_F(ReportGate, APreviewFileThatIsALinkTakesNoLine) {
    Enable({6548});
    WyTest::TempDir dir(L"preview"), outside(L"victim");
    const std::wstring victim = outside / L"victim.txt", missing = outside / L"missing.txt";
    ASSERT_TRUE(WyTest::WriteFileBytes(victim, "victim"));
    // One target exists and must keep its content; the other does not, and a write through the
    // link would create it.
    for (const std::wstring& target : {victim, missing}) {
        SCOPED_TRACE(WyTest::ToUtf8(target));
        const std::wstring file = dir / WyTest::UniqueName(L"reports");
        WyTest::ScopedUnixLink link(file, target);
        // Without a link in place the checks below would pass without testing anything.
        ASSERT_TRUE(link.made());
        CReportManager mgr;
        mgr.SetPreviewFileForTest(file);
        Start(mgr);
        WyReports::StatisticsRecord record = {};
        EXPECT_FALSE(mgr.SendStatisticsReport(record));
        std::string text;
        EXPECT_TRUE(WyTest::ReadFileBytes(victim, &text) && text == "victim") << text;
        EXPECT_FALSE(WyTest::FileExists(missing));
        EXPECT_TRUE(link.IsIntact());
    }
}

TEST_F(ReportGate, MessengerAccountDigitsAreReadInsideTheirRecordOnly) {
    // Digits that run up to the very end of a record, with no terminator inside it, end there.
    auto digitsToTheEnd = [](size_t size, size_t offset, const std::string& tail) {
        // Builds a record of exactly size bytes: filler up to offset, then zeros, then the tail
        // against the last byte. For 600, 44 and "42" that is 554 zeros and "42", which still
        // reads as 42.
        std::string record(size, 'x');
        record.replace(offset, size - offset, std::string(size - offset - tail.size(), '0') + tail);
        return record;
    };
    std::string shortText(600, 'x');
    // The x after 123 ends the number, so this is the ordinary case, with the end of the digits
    // inside the record.
    shortText.replace(44, 4, "123x");
    struct AccountCase {
        const char* label;
        std::string quick;
        std::string login;  // empty: not stored
        unsigned long long account;
    } cases[] = {
        {"quick-login record", shortText, "", 123},
        {"digits to the end of the quick record", digitsToTheEnd(600, 44, "42"), "", 42},
        {"no quick account: the login record at 600", std::string(600, 'x'),
         digitsToTheEnd(1112, 600, "7"), 7},
    };
    for (const AccountCase& c : cases) {
        // Drops both records of the previous row, so a login record is present only where the row
        // gives one. Enable then recreates the key.
        RegDeleteTreeW(HKEY_CURRENT_USER, kConfigKey);
        Enable({6548});
        UniqueKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kConfigKey, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, key.put(), nullptr), ERROR_SUCCESS);
        // The length is fixed, so each row's quick string must hold at least 600 bytes, just as a
        // login string must hold 1112.
        RegSetValueExW(key.get(), L"YmQuickLoginInfo", 0, REG_BINARY,
                       reinterpret_cast<const BYTE*>(c.quick.data()), 600);
        if (!c.login.empty())
            RegSetValueExW(key.get(), L"YmLoginInfo", 0, REG_BINARY,
                           reinterpret_cast<const BYTE*>(c.login.data()), 1112);
        WyTest::TempDir dir(L"preview");
        std::wstring file = dir / L"reports.txt";
        CReportManager mgr;
        mgr.SetPreviewFileForTest(file);
        Start(mgr);
        mgr.SendStatisticsReport(WyReports::StatisticsRecord());
        std::string text;
        ASSERT_TRUE(WyTest::ReadFileBytes(file, &text));
        // Block 1: the identifier (2 + 33 bytes), version (8), supply id (4), then the account.
        size_t block1 = text.find("block1=");
        ASSERT_NE(block1, std::string::npos);
        // Each byte is shown as two hex digits, so the 47 bytes before the account take 94
        // characters after "block1=". The next 16 digits are the 8-byte account, highest byte
        // first: 123 appears as 000000000000007b.
        unsigned long long account =
            std::stoull(text.substr(block1 + 7 + 2 * (2 + 33 + 8 + 4), 16), nullptr, 16);
        EXPECT_EQ(account, c.account) << c.label;
    }
}

}  // namespace
