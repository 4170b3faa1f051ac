// DocumentFileTest.cpp: a document read through CDocumentFile keeps the last-access time its
// owner's programs left (so do the INI and XML scans, which read through it), and a Unix link in
// a document's place is opened but not taken for the document: it is not itself, and it is not
// at the place a scan saw.
#include <memory>
#include <string>

#include "TraceAtoms/DocumentFile.h"
#include "TraceAtoms/TraceAtomIni.h"
#include "TraceAtoms/TraceAtomXml.h"
#include "DocumentTestKit.h"
#include "support/ScopedUnixLink.h"

namespace {

const FILETIME kLongAgo = {0x12345678, 0x01D00000};  // in 2014

FILETIME AccessTimeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastAccessTime;
}

bool SetAccessTime(const std::wstring& path, const FILETIME& time) {
    UniqueFile file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    return file && SetFileTime(file.get(), nullptr, &time, nullptr);
}

bool operator==(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

using DocumentFileTest = DocTest::DocumentTest;

TEST_F(DocumentFileTest, ReadingLeavesTheLastAccessTime) {
    const std::wstring path = m_dir / L"read.txt";
    ASSERT_TRUE(WyTest::WriteFileBytes(path, "some text"));
    ASSERT_TRUE(SetAccessTime(path, kLongAgo));
    {
        CDocumentFile document;
        ASSERT_TRUE(document.Open(path));
        std::string bytes;
        ASSERT_TRUE(document.ReadAll(&bytes, 1024));
        EXPECT_EQ("some text", bytes);
        EXPECT_TRUE(document.IsItself());
        EXPECT_TRUE(document.IsAt(path));
    }
    EXPECT_TRUE(AccessTimeOf(path) == kLongAgo);

    // A plain read moves it on this system: the check above would see it.
    {
        UniqueFile plain(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
        char buffer[16];
        DWORD read = 0;
        ASSERT_TRUE(ReadFile(plain.get(), buffer, sizeof(buffer), &read, nullptr));
    }
    EXPECT_FALSE(AccessTimeOf(path) == kLongAgo);
}

TEST_F(DocumentFileTest, TheDocumentScansLeaveTheLastAccessTime) {
    struct Case {
        const char* type;
        const wchar_t* name;
        std::string text;
        const char* attributes;
    };
    const Case cases[] = {
        {"ini", L"seen.ini", "[S]\r\nK=1\r\n", ""},
        {"xml", L"seen.xml", "<r><e v=\"1\"/></r>", "nodepath=\"r/e\" attribute=\"v\" "},
    };
    for (const Case& c : cases) {
        const std::wstring path = m_dir / c.name;
        ASSERT_TRUE(WyTest::WriteFileBytes(path, c.text));
        ASSERT_TRUE(SetAccessTime(path, kLongAgo));
        std::unique_ptr<CTraceAtomFile> atom;
        if (std::string(c.type) == "ini") atom.reset(new CTraceAtomIni);
        else atom.reset(new CTraceAtomXml);
        ASSERT_TRUE(ParseAndScan(*atom, c.type, c.name, c.attributes));
        EXPECT_EQ(1u, atom->m_vecTrace.size()) << c.type;
        EXPECT_TRUE(AccessTimeOf(path) == kLongAgo) << c.type;
    }
}

TEST_F(DocumentFileTest, ALinkInTheDocumentsPlaceIsNotTheDocument) {
    WyTest::TempDir outside(L"victim");
    const std::wstring victim = outside / L"victim.ini";
    ASSERT_TRUE(WyTest::WriteFileBytes(victim, "[S]\r\nK=1\r\n"));
    const std::wstring link = m_dir / L"link.ini";
    WyTest::ScopedUnixLink made(link, victim);
    ASSERT_TRUE(made.made());
    CDocumentFile document;
    ASSERT_TRUE(document.Open(link));
    EXPECT_FALSE(document.IsItself());
    EXPECT_FALSE(document.IsAt(link));
    EXPECT_FALSE(document.IsAt(document.FinalPath())) << "not itself, wherever it is";
}

}  // namespace
