// HostRestoreTest.cpp: "wytrace clean" of registry values and "wytrace restore" writing them
// back, through the host as a user runs it, a value whose name holds a NUL among them (shown
// escaped, removed and restored as itself, its neighbour "Plain" kept by a filter). The only
// test that cleans registry values with the user's own backup, so no other test's clean
// replaces it meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "RegistryValue.h"
#include "support/RegistryTestKit.h"

namespace {

std::wstring Host() { return L"\"" + WyTest::ExeFolder() + L"\\wytrace.exe\" "; }

TEST(HostRestore, CleanThenRestoreWritesBackWhatIsAbsentAndLeavesWhatWasWrittenSince) {
    WyTest::ScratchKey key(L"hostrestore");
    WyTest::TempDir dir(L"hostrestore");
    const DWORD number = 42;
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, key.subKey(), L"Typed", L"C:\\secret"));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.key(), L"Count", 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&number), 4));
    const std::wstring hidden(L"Plain\0Hidden", 12);
    ASSERT_EQ(ERROR_SUCCESS, WyRegistryValue::Set(key.key(), hidden, REG_DWORD,
                                                 reinterpret_cast<const BYTE*>(&number), 4));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.key(), L"Plain", 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&number), 4));
    const std::string rules =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<trace><filters><filter name=\"x\" "
        "column=\"regvalue\" relation=\"is\" value=\"Plain\" action=\"exclude\"/></filters>"
        "<tree><node name=\"g\" type=\"group\"><title>G</title><iconurl>i</iconurl>"
        "<node name=\"regs\" type=\"item\" recommend=\"true\"><title>R</title><iconurl>i</iconurl>"
        "<atom type=\"reg\" path=\"" + WyTest::ToUtf8(key.fullPath()) + "\" filter=\"x\"/>"
        "</node></node></tree></trace>\n";
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"rules.xml", rules));

    WyTest::ProcessResult scan =
        WyTest::RunProcess(Host() + L"scan --rules \"" + (dir / L"rules.xml") + L"\"");
    EXPECT_NE(std::string::npos, scan.output.find("\\x00Hidden")) << scan.output;
    WyTest::ProcessResult clean =
        WyTest::RunProcess(Host() + L"clean --yes --rules \"" + (dir / L"rules.xml") + L"\"");
    ASSERT_EQ(0u, clean.exitCode) << clean.output;
    EXPECT_NE(std::string::npos, clean.output.find("wytrace restore")) << clean.output;
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, key.subKey(), L"Typed"));
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, key.subKey(), L"Count"));
    EXPECT_EQ(std::string::npos, clean.output.find("left in place")) << clean.output;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, WyRegistryValue::Exists(key.key(), hidden));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, key.subKey(), L"Plain"));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(key.key(), L"Plain"));  // the user's own removal

    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, key.subKey(), L"Typed", L"new"));
    WyTest::ProcessResult refused = WyTest::RunProcess(Host() + L"restore", L"", "n\n");
    EXPECT_EQ(0u, refused.exitCode) << refused.output;
    EXPECT_NE(std::string::npos,
              refused.output.find("Write back the 2 registry values absent now (1 other exists "
                                  "again and stays as it is)? [y/N]"))
        << refused.output;
    EXPECT_NE(std::string::npos, refused.output.find("nothing restored")) << refused.output;
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, key.subKey(), L"Count"));

    WyTest::ProcessResult restore = WyTest::RunProcess(Host() + L"restore --yes");
    EXPECT_EQ(0u, restore.exitCode) << restore.output;
    EXPECT_NE(std::string::npos, restore.output.find("Count: restored")) << restore.output;
    EXPECT_NE(std::string::npos, restore.output.find("Typed: left")) << restore.output;
    EXPECT_NE(std::string::npos, restore.output.find("Plain\\x00Hidden: restored"))
        << restore.output;
    EXPECT_EQ(ERROR_SUCCESS, WyRegistryValue::Exists(key.key(), hidden));
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, key.subKey(), L"Plain"));
    DWORD value = 0, bytes = 4, type = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key.key(), L"Count", nullptr, &type,
                                              reinterpret_cast<BYTE*>(&value), &bytes));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(number, value);
    wchar_t text[16] = {};
    bytes = sizeof(text);
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key.key(), L"Typed", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(text), &bytes));
    EXPECT_EQ(std::wstring(L"new"), text);

    WyTest::ProcessResult json = WyTest::RunProcess(Host() + L"restore --yes --json");
    EXPECT_EQ(0u, json.exitCode) << json.output;
    EXPECT_NE(std::string::npos, json.output.find("\"result\":\"left: written again")) << json.output;
    EXPECT_NE(std::string::npos, json.output.find("\"type\":\"REG_DWORD\"")) << json.output;
    EXPECT_NE(std::string::npos, json.output.find("\"regvalue\":\"Plain\\u0000Hidden\""))
        << json.output;
}

}  // namespace
