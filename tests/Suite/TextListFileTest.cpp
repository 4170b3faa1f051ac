// TextListFileTest.cpp: AddSthToFile / GetBufFromFile of WyCommon.dll: the file they keep, the
// work buffer, length-only and cut reads, unsafe names and concurrent appends. Every test uses
// a list file of its own in the product folder.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <thread>
#include <vector>

#include "WyCommonApi.h"
#include "SuiteLibrary.h"
#include "support/TestSupport.h"

namespace {

std::string Utf16Bytes(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

class TextListFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_lib.loaded());
        m_add = WY_SUITE_FN(m_lib, AddSthToFile);
        m_get = WY_SUITE_FN(m_lib, GetBufFromFile);
        ASSERT_TRUE(m_add && m_get);
        wchar_t root[MAX_PATH + 1] = {};
        SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, root);
        m_name = L"\\" + WyTest::UniqueName(L"wylist") + L".txt";
        m_path = std::wstring(root) + L"\\HALVORN\\SWEEPKIT" + m_name;
        DeleteFileW(m_path.c_str());
    }
    void TearDown() override { DeleteFileW(m_path.c_str()); }

    BOOL Add(const wchar_t* text) {
        wchar_t work[261] = {};
        return m_add(work, 260, text, m_name.c_str(), TRUE);
    }
    std::wstring Read(DWORD outChars, DWORD* length) {
        wchar_t work[261] = {};
        std::vector<wchar_t> out(outChars + 1, L'#');
        *length = m_get(work, 260, out.data(), outChars, m_name.c_str(), TRUE);
        return outChars ? std::wstring(out.data()) : std::wstring();
    }
    std::string RawFile() {
        std::string bytes;
        WyTest::ReadFileBytes(m_path, &bytes);
        return bytes;
    }

    WyTest::CSuiteLibrary m_lib{L"WyCommon.dll"};
    decltype(&::AddSthToFile) m_add = nullptr;
    decltype(&::GetBufFromFile) m_get = nullptr;
    std::wstring m_name;  // "\<unique>.txt"
    std::wstring m_path;  // its full path
};

TEST_F(TextListFileTest, AppendsLinesToAUtf16FileAndReadsThemBack) {
    wchar_t work[261] = {};
    ASSERT_TRUE(m_add(work, 260, L"C:\\one.txt", m_name.c_str(), TRUE));
    EXPECT_EQ(std::wstring(work), m_path);  // composed in the caller's buffer
    ASSERT_TRUE(Add(L"C:\\two\\\x00e9t\x00e9.txt"));

    const std::wstring text = L"C:\\one.txt\r\nC:\\two\\\x00e9t\x00e9.txt\r\n";
    EXPECT_EQ(RawFile(), "\xFF\xFE" + Utf16Bytes(text));
    DWORD length = 0;
    EXPECT_EQ(Read(static_cast<DWORD>(text.size()) + 1, &length), text);
    EXPECT_EQ(length, text.size());
}

// DelSthFromFile takes exactly the named lines out and keeps the others in their order; lines
// it does not find change nothing, and a missing file has none to take.
TEST_F(TextListFileTest, RemovesExactlyTheNamedLines) {
    auto remove = WY_SUITE_FN(m_lib, DelSthFromFile);
    ASSERT_TRUE(remove);
    wchar_t work[261] = {};
    EXPECT_TRUE(remove(work, 260, L"C:\\a.txt", m_name.c_str(), TRUE));
    EXPECT_FALSE(WyTest::FileExists(m_path));
    for (const wchar_t* line : {L"C:\\a.txt", L"C:\\a.txt2", L"C:\\b.txt\t2027-01-01T00:00:00Z", L"C:\\c.txt"})
        ASSERT_TRUE(Add(line));
    EXPECT_TRUE(remove(work, 260, L"C:\\a.txt\r\nC:\\c.txt\nC:\\nosuch.txt", m_name.c_str(), TRUE));
    const std::wstring kept = L"C:\\a.txt2\r\nC:\\b.txt\t2027-01-01T00:00:00Z\r\n";
    EXPECT_EQ(RawFile(), "\xFF\xFE" + Utf16Bytes(kept));
    EXPECT_TRUE(remove(work, 260, L"C:\\nosuch.txt", m_name.c_str(), TRUE));
    EXPECT_EQ(RawFile(), "\xFF\xFE" + Utf16Bytes(kept));
    ASSERT_TRUE(Add(L"C:\\d.txt"));  // appends go on after a removal
    EXPECT_EQ(RawFile(), "\xFF\xFE" + Utf16Bytes(kept + L"C:\\d.txt\r\n"));
}

TEST_F(TextListFileTest, LengthOnlyAndCutReads) {
    ASSERT_TRUE(Add(L"abcdefgh"));  // 10 characters with the line break
    wchar_t work[261] = {};
    EXPECT_EQ(m_get(work, 260, nullptr, 0, m_name.c_str(), TRUE), 10u);
    wchar_t unused[4] = {L'#', L'#', L'#', L'#'};
    EXPECT_EQ(m_get(work, 260, unused, 0, m_name.c_str(), TRUE), 10u);
    EXPECT_EQ(unused[0], L'#');  // outChars 0: nothing written

    struct Case {
        DWORD outChars;
        std::wstring expected;
    } cases[] = {{1, L""}, {2, L"a"}, {5, L"abcd"}, {10, L"abcdefgh\r"},
                 {11, L"abcdefgh\r\n"}, {500, L"abcdefgh\r\n"}};
    for (const Case& c : cases) {
        DWORD length = 0;
        EXPECT_EQ(Read(c.outChars, &length), c.expected) << c.outChars;
        EXPECT_EQ(length, 10u) << c.outChars;
    }
}

TEST_F(TextListFileTest, MissingFileReadsAsNothing) {
    DWORD length = 99;
    EXPECT_EQ(Read(16, &length), L"");
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(WyTest::FileExists(m_path));
}

TEST_F(TextListFileTest, ARepairedTailKeepsEntriesOnTheirOwnLines) {
    // A writer that died mid-line left no line break; the next entry starts a line of its own.
    ASSERT_TRUE(WyTest::WriteFileBytes(m_path, "\xFF\xFE" + Utf16Bytes(L"C:\\cut")));
    ASSERT_TRUE(Add(L"C:\\next"));
    EXPECT_EQ(RawFile(), "\xFF\xFE" + Utf16Bytes(L"C:\\cut\r\nC:\\next\r\n"));
    // A torn character (odd size) is padded so that the next line stays readable.
    ASSERT_TRUE(WyTest::WriteFileBytes(m_path, "\xFF\xFE" + Utf16Bytes(L"C:\\x") + "Z"));
    ASSERT_TRUE(Add(L"C:\\after"));
    DWORD length = 0;
    std::wstring text = Read(200, &length);
    EXPECT_NE(text.find(L"\r\nC:\\after\r\n"), std::wstring::npos);
    EXPECT_EQ(text.substr(0, 4), L"C:\\x");
}

TEST_F(TextListFileTest, RefusesUnsafeNamesAndShortWorkBuffers) {
    wchar_t work[261] = {};
    const wchar_t* unsafe[] = {L"\\..\\escape.txt", L"\\sub\\..\\..\\escape.txt", L"\\C:x.txt",
                               L"C:\\windows\\x.txt", L"\\x.txt:stream", L"\\", L""};
    for (const wchar_t* name : unsafe) {
        EXPECT_FALSE(m_add(work, 260, L"entry", name, TRUE)) << WyTest::ToUtf8(name);
        EXPECT_EQ(m_get(work, 260, nullptr, 0, name, TRUE), 0u) << WyTest::ToUtf8(name);
    }
    EXPECT_FALSE(m_add(work, 260, L"entry", nullptr, TRUE));
    // The full path does not fit: nothing is written anywhere.
    const DWORD tooShort = static_cast<DWORD>(m_path.size());
    EXPECT_FALSE(m_add(work, tooShort, L"entry", m_name.c_str(), TRUE));
    EXPECT_FALSE(WyTest::FileExists(m_path));
    EXPECT_TRUE(m_add(work, tooShort + 1, L"entry", m_name.c_str(), TRUE));
    EXPECT_FALSE(m_add(nullptr, 260, L"entry", m_name.c_str(), TRUE));
    EXPECT_FALSE(m_add(work, 260, nullptr, m_name.c_str(), TRUE));
    EXPECT_EQ(m_get(work, tooShort, nullptr, 0, m_name.c_str(), TRUE), 0u);
    EXPECT_EQ(m_get(work, tooShort + 1, nullptr, 0, m_name.c_str(), TRUE), 7u);
}

TEST_F(TextListFileTest, WithoutCommonDirTheInstallFolderIsUsed) {
    wchar_t install[MAX_PATH] = {};
    ASSERT_TRUE(WY_SUITE_FN(m_lib, WyGetInstallDir)(install, MAX_PATH));
    wchar_t work[261] = {};
    ASSERT_TRUE(m_add(work, 260, L"entry", m_name.c_str(), FALSE));
    const std::wstring path = std::wstring(install) + m_name;
    EXPECT_EQ(std::wstring(work), path);
    EXPECT_EQ(m_get(work, 260, nullptr, 0, m_name.c_str(), FALSE), 7u);
    DeleteFileW(path.c_str());
}

TEST_F(TextListFileTest, ConcurrentAppendsNeverInterleave) {
    const int kThreads = 8, kEach = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                std::wstring entry = L"C:\\thread" + std::to_wstring(t) + L"\\" +
                                     std::wstring(100, wchar_t(L'a' + t)) + std::to_wstring(i);
                Add(entry.c_str());
            }
        });
    for (std::thread& thread : threads) thread.join();

    DWORD length = 0;
    wchar_t work[261] = {};
    const DWORD needed = m_get(work, 260, nullptr, 0, m_name.c_str(), TRUE);
    std::wstring text = Read(needed + 1, &length);
    ASSERT_EQ(text.size(), needed);
    int lines = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L"\r\n", start);
        ASSERT_NE(end, std::wstring::npos);
        std::wstring line = text.substr(start, end - start);
        ASSERT_EQ(line.compare(0, 9, L"C:\\thread"), 0) << WyTest::ToUtf8(line);
        const wchar_t letter = wchar_t(L'a' + (line[9] - L'0'));
        EXPECT_EQ(line.substr(11, 100), std::wstring(100, letter));
        ++lines;
        start = end + 2;
    }
    EXPECT_EQ(lines, kThreads * kEach);
}

}  // namespace
