// HostAddressesTest.cpp: "wytrace scan" and "wytrace clean --keep" on the default rules' item
// "ieaddresses", with typed addresses in the prefix's own HKEY_CURRENT_USER (the host runs in a
// process of its own) and visited pages in its URL cache.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/UrlCacheEntries.h"
#include "support/TestSupport.h"

using namespace BrowserTest;

namespace {

const wchar_t kTypedKey[] = L"Software\\Microsoft\\Internet Explorer\\TypedURLs";

class HostAddressesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring host = L"http://" + m_token + L".test/";
        m_keepUrl = host + L"keep";
        m_dropUrl = host + L"drop";
        m_visitedUrl = host + L"visited";
        m_keepName = m_token + L"_keep";
        m_dropName = m_token + L"_drop";
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kTypedKey, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, m_key.put(), nullptr));
        ASSERT_TRUE(SetTyped(m_keepName, m_keepUrl));
        ASSERT_TRUE(SetTyped(m_dropName, m_dropUrl));
        ASSERT_TRUE(AddVisited(m_visitedUrl));
    }
    void TearDown() override {
        RegDeleteValueW(m_key.get(), m_keepName.c_str());
        RegDeleteValueW(m_key.get(), m_dropName.c_str());
        RemoveVisited(m_visitedUrl);
    }

    bool SetTyped(const std::wstring& name, const std::wstring& url) {
        return RegSetValueExW(m_key.get(), name.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(url.c_str()),
                              static_cast<DWORD>((url.size() + 1) * sizeof(wchar_t))) ==
               ERROR_SUCCESS;
    }
    bool HasTyped(const std::wstring& name) {
        return RegQueryValueExW(m_key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
    }
    WyTest::ProcessResult Host(const std::wstring& args) {
        return WyTest::RunProcess(L"\"" + WyTest::ExeFolder() + L"\\wytrace.exe\" " + args);
    }

    std::wstring m_token = WyTest::UniqueName(L"wyhost");
    std::wstring m_keepUrl, m_dropUrl, m_visitedUrl, m_keepName, m_dropName;
    UniqueKey m_key;
};

// The "index" of the trace whose JSON object holds needle; -1 when none does.
int IndexOf(const std::string& json, const std::string& needle) {
    const size_t at = json.find(needle);
    if (at == std::string::npos) return -1;
    const size_t index = json.rfind("\"index\":", at);
    if (index == std::string::npos) return -1;
    return atoi(json.c_str() + index + 8);
}

}  // namespace

TEST_F(HostAddressesTest, ScanNamesEachAddressAndCleanKeepsTheOneAsked) {
    const WyTest::ProcessResult text = Host(L"scan ieaddresses");
    ASSERT_EQ(0u, text.exitCode) << text.output;
    const std::string keep = WyTest::ToUtf8(m_keepUrl), visited = WyTest::ToUtf8(m_visitedUrl);
    EXPECT_NE(std::string::npos, text.output.find(keep + "  (typed)")) << text.output;
    EXPECT_NE(std::string::npos, text.output.find(visited + "  (visited)")) << text.output;

    const WyTest::ProcessResult json = Host(L"scan ieaddresses --json");
    ASSERT_EQ(0u, json.exitCode) << json.output;
    EXPECT_NE(std::string::npos,
              json.output.find("\"valuename\":\"" + WyTest::ToUtf8(m_keepName) + "\""));
    EXPECT_NE(std::string::npos, json.output.find("\"entryname\":\"Visited: wytest@" + visited));
    const int index = IndexOf(json.output, "\"url\":\"" + keep + "\"");
    ASSERT_GE(index, 0) << json.output;

    const WyTest::ProcessResult clean =
        Host(L"clean --yes --keep ieaddresses:" + std::to_wstring(index) + L" ieaddresses");
    ASSERT_EQ(0u, clean.exitCode) << clean.output;

    EXPECT_TRUE(HasTyped(m_keepName));
    EXPECT_FALSE(HasTyped(m_dropName));
    EXPECT_FALSE(HasVisited(m_visitedUrl));
}
