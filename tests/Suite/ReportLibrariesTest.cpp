// ReportLibrariesTest.cpp: what the usage reports need of our run-time libraries: WyCommon's
// image check, common configuration and machine identifiers, and vq.dll's installation
// identifier and connection object (called by slot position, as the engine does).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProductRegistry.h"
#include "UniqueHandle.h"
#include "IReportClient.h"
#include "IWyCommonConfig.h"
#include "WyCommonApi.h"
#include "SuiteLibrary.h"
#include "support/LoopbackReceiver.h"
#include "support/PredefKeyOverride.h"
#include "support/TestSupport.h"

namespace {

using WyRegistry::kConfigKey;

class ReportLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_common.loaded());
        ASSERT_TRUE(m_vq.loaded());
        ASSERT_TRUE(m_user.active());
    }

    WyTest::CSuiteLibrary m_common{L"WyCommon.dll"};
    WyTest::CSuiteLibrary m_vq{L"vq.dll"};
    WyTest::CPredefKeyOverride m_user{HKEY_CURRENT_USER};
};

// A copy of a real DLL with one header field changed.
std::wstring PatchedCopy(const WyTest::TempDir& dir, const wchar_t* name, size_t fieldOffset,
                         const std::string& bytes) {
    std::string image;
    WyTest::ReadFileBytes(WyTest::ExeFolder() + L"\\vq.dll", &image);
    DWORD peOffset = *reinterpret_cast<const DWORD*>(image.data() + 0x3C);
    image.replace(peOffset + fieldOffset, bytes.size(), bytes);
    std::wstring path = dir / name;
    WyTest::WriteFileBytes(path, image);
    return path;
}

TEST_F(ReportLibraries, OnlyA32BitX86DllImagePassesTheImageCheck) {
    auto check = WY_SUITE_FN(m_common, WySafeCheckPe);
    WyTest::TempDir dir(L"pe");
    WyTest::WriteFileBytes(dir / L"text.dll", "not an image at all");
    const std::string amd64("\x64\x86", 2), pe32plus("\x0b\x02", 2), exe("\x02\x01", 2);
    struct PeCase {
        std::wstring path;
        bool accepted;
    } cases[] = {
        {WyTest::ExeFolder() + L"\\vq.dll", true},
        {WyTest::ExeFolder() + L"\\WyCommon.dll", true},
        {WyTest::ExeFolder() + L"\\wytrace.exe", false},
        {dir / L"text.dll", false},
        {dir / L"missing.dll", false},
        {PatchedCopy(dir, L"amd64.dll", 4, amd64), false},         // FileHeader.Machine
        {PatchedCopy(dir, L"pe32plus.dll", 24, pe32plus), false},  // OptionalHeader.Magic
        {PatchedCopy(dir, L"exe.dll", 22, exe), false},            // Characteristics without DLL
    };
    for (const PeCase& c : cases)
        EXPECT_EQ(check(c.path.c_str(), MAX_PATH) != FALSE, c.accepted) << WyTest::ToUtf8(c.path);
    std::wstring vq = WyTest::ExeFolder() + L"\\vq.dll";
    EXPECT_FALSE(check(vq.c_str(), static_cast<DWORD>(vq.size()))) << "no terminator within chars";
    EXPECT_FALSE(check(nullptr, MAX_PATH));
}

TEST_F(ReportLibraries, CommonConfigurationReadsNamedValuesThatFit) {
    ASSERT_TRUE(m_user.SetDword(kConfigKey, L"WyCfgRPTCNT", 42));
    IWyCommonConfig* config = nullptr;
    ASSERT_TRUE(WY_SUITE_FN(m_common, WyCreateCommonConfig)(&config));
    ASSERT_NE(config, nullptr);
    typedef BOOL(STDMETHODCALLTYPE * ReadFn)(void*, const wchar_t*, void*, DWORD, DWORD);
    ReadFn read = WyTest::MethodAt<ReadFn>(config, 3);
    DWORD value = 0;
    EXPECT_TRUE(read(config, L"WyCfgRPTCNT", &value, sizeof(value), 0));
    EXPECT_EQ(value, 42u);
    unsigned char small[2] = {0xAA, 0xAA};
    EXPECT_FALSE(read(config, L"WyCfgRPTCNT", small, sizeof(small), 0)) << "does not fit";
    EXPECT_EQ(small[0], 0xAA) << "a failed read leaves the buffer alone";
    EXPECT_FALSE(read(config, L"NoSuchValue", &value, sizeof(value), 0));
    WY_SUITE_FN(m_common, WyDestroyCommonConfig)(config);
    WY_SUITE_FN(m_common, WyDestroyCommonConfig)(nullptr);
}

TEST_F(ReportLibraries, IdentifiersAreRandomMadeOnceAndKept) {
    auto machineId = WY_SUITE_FN(m_common, WyGetImMacID3A);
    char first[33] = {}, again[33] = {}, other[33] = {};
    ASSERT_TRUE(machineId(first, sizeof(first)));
    ASSERT_TRUE(machineId(again, sizeof(again)));
    ASSERT_TRUE(WY_SUITE_FN(m_common, WyGetTdMacIDA)(other, sizeof(other)));
    EXPECT_EQ(strlen(first), 32u);
    EXPECT_EQ(std::string(first).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_STREQ(first, again) << "kept once made";
    EXPECT_STRNE(first, other) << "two identifiers, drawn apart";
    char tooSmall[32];
    EXPECT_FALSE(machineId(tooSmall, sizeof(tooSmall)));

    auto getGuid = m_vq.Get<PFN_VqGetGuid>("GetGuid");
    ASSERT_NE(getGuid, nullptr);
    unsigned char guid[16] = {}, guidAgain[16] = {};
    ASSERT_TRUE(getGuid(guid));
    ASSERT_TRUE(getGuid(guidAgain));
    EXPECT_EQ(memcmp(guid, guidAgain, 16), 0);
    EXPECT_NE(std::vector<unsigned char>(guid, guid + 16), std::vector<unsigned char>(16, 0));

    // Another user (a fresh hive) gets identifiers of its own.
    WyTest::CPredefKeyOverride fresh(HKEY_CURRENT_USER);
    char fromFresh[33] = {};
    ASSERT_TRUE(machineId(fromFresh, sizeof(fromFresh)));
    EXPECT_STRNE(first, fromFresh);
}

TEST_F(ReportLibraries, AConnectionCarriesHeaderAndBlocksAndAnswersWithTheServersByte) {
    auto create = m_vq.Get<PFN_VqCreateIReportClient>("CreateIReportClient");
    auto release = m_vq.Get<PFN_VqReleaseIReportClient>("ReleaseIReportClient");
    ASSERT_TRUE(m_vq.Get<PFN_VqInit>("Init")(1));
    EXPECT_EQ(create(nullptr, 36688, 1), nullptr);
    EXPECT_EQ(create("127.0.0.1", 0, 1), nullptr);

    typedef BOOL(STDMETHODCALLTYPE * SetFn)(void*, const void*, DWORD);
    typedef DWORD(STDMETHODCALLTYPE * SendFn)(void*);
    ReportHeader header = {kReportHeaderMagic, 1, 6548, 0, 0, 0};
    const unsigned char block1[] = {1, 2, 3}, block2[] = {9};
    for (unsigned char answer : {1, 0}) {
        WyTest::CLoopbackReceiver server(1, answer);
        IReportClient* client = create("127.0.0.1", server.port(), 1);
        ASSERT_NE(client, nullptr);
        EXPECT_FALSE(WyTest::MethodAt<SetFn>(client, 0)(client, &header, 17)) << "18 bytes only";
        EXPECT_TRUE(WyTest::MethodAt<SetFn>(client, 0)(client, &header, sizeof(header)));
        EXPECT_TRUE(WyTest::MethodAt<SetFn>(client, 1)(client, block1, sizeof(block1)));
        EXPECT_TRUE(WyTest::MethodAt<SetFn>(client, 2)(client, block2, sizeof(block2)));
        EXPECT_EQ(WyTest::MethodAt<SendFn>(client, 3)(client) & 0xFF, answer);
        release(client);
        std::vector<WyTest::ReceivedReport> got = server.Finish();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].header.size(), 18u);
        EXPECT_EQ(WyTest::LittleEndian(got[0].header, 6, 2), 6548u);
        EXPECT_EQ(got[0].block1, std::vector<unsigned char>(block1, block1 + 3));
        EXPECT_EQ(got[0].block2, std::vector<unsigned char>(block2, block2 + 1));
    }
}

}  // namespace
