// ProtectedFolderTest.cpp: folders a cleaner never walks and files it never offers. A rule whose
// folder is a drive root, the Windows folder or one of its own, a Program Files folder,
// ProgramData, the Users folder, a profile or one of a profile's own folders offers nothing but
// one trace that says so; a named folder below one of them is walked. The product's own files
// and the Windows folder's system files are never offered.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "FileAtomFixture.h"

namespace {

using namespace WyTest;

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH + 1] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// The one trace a refused atom offers, or null when the atom offered anything else.
CTraceDataPtr Refusal(const CTraceAtomFile& atom) {
    if (atom.m_vecTrace.size() != 1) return CTraceDataPtr();
    const CTraceDataPtr& trace = atom.m_vecTrace[0];
    return trace->m_mapString.count(L"leftreason") ? trace : CTraceDataPtr();
}

TEST_F(FileAtomTest, ARuleOnAFolderOfTheSystemOrOfAUserOffersOnlyItsRefusal) {
    const struct {
        std::wstring path;
        std::wstring reason;  // after "refused:"; empty: walked
    } cases[] = {
        {L"C:\\", L"its folder is C:\\"},
        {L"%SystemDrive%\\", L"its folder is C:\\ (SystemDrive)"},
        {L"%SystemRoot%", L"its folder is C:\\windows (SystemRoot)"},
        {L"%SystemRoot%\\System32", L"its folder is C:\\windows\\System32 (SystemRoot)"},
        {L"%windir%\\..\\windows\\winsxs", L"its folder is C:\\windows\\winsxs (windir)"},
        {L"%ProgramFiles%",
         L"its folder is " + ShellFolder(CSIDL_PROGRAM_FILES) + L" (ProgramFiles)"},
        {L"<?(csidl)CSIDL_COMMON_APPDATA>",
         L"its folder is " + ShellFolder(CSIDL_COMMON_APPDATA) + L" (CSIDL_COMMON_APPDATA)"},
        {L"%USERPROFILE%\\..", L"its folder is " + ShellFolder(CSIDL_PROFILE).substr(0, 8) +
                                   L" (USERPROFILE)"},
        {L"%USERPROFILE%", L"its folder is " + ShellFolder(CSIDL_PROFILE) + L" (USERPROFILE)"},
        {ShellFolder(CSIDL_PERSONAL), L"its folder is " + ShellFolder(CSIDL_PERSONAL)},
        {L"%USERPROFILE%\\Desktop", L"its folder is " + ShellFolder(CSIDL_PROFILE) +
                                        L"\\Desktop (USERPROFILE)"},
        {L"%APPDATA%\\Halvorn\\Sweepkit",
         L"its folder is " + ShellFolder(CSIDL_APPDATA) + L"\\Halvorn\\Sweepkit (APPDATA)"},
        {L"%SystemRoot%\\Temp", L""},
        {L"%TEMP%", L""},
    };
    for (const std::wstring& folder : {ShellFolder(CSIDL_PROFILE) + L"\\Desktop",
                                       ShellFolder(CSIDL_APPDATA) + L"\\Halvorn\\Sweepkit"}) {
        const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        ASSERT_TRUE(made == ERROR_SUCCESS || made == ERROR_ALREADY_EXISTS) << ToUtf8(folder);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.path));
        TestFileAtom atom;
        ASSERT_TRUE(ParseAtom(atom, Attr("path", c.path) + "level=\"1\""));
        atom.m_pCallBack = &m_callBack;
        atom.Scan();
        const CTraceDataPtr refusal = Refusal(atom);
        if (c.reason.empty()) {
            EXPECT_FALSE(refusal);
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->m_mapString[L"leftreason"], L"refused:" + c.reason);
        EXPECT_FALSE(refusal->m_bCheck);
        EXPECT_TRUE(refusal->m_mapNumber.empty());
        refusal->m_bCheck = TRUE;  // selected all the same, it is not cleaned
        ASSERT_TRUE(atom.Clean(TraceStatMap()));
        EXPECT_FALSE(refusal->m_bCleaned);
        EXPECT_TRUE(m_callBack.m_vecToClean.empty());
    }
}

// The folder is refused after each expansion too: TEMP pointed at a drive root since the load.
TEST_F(FileAtomTest, AFolderRefusedAfterItsExpansionIsNotWalked) {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_TRUE(GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH + 1));
    TestFileAtom atom;
    ASSERT_TRUE(ParseAtom(atom, Attr("path", L"%TEMP%") + "level=\"1\""));
    atom.m_pCallBack = &m_callBack;
    ASSERT_TRUE(SetEnvironmentVariableW(L"TEMP", L"C:\\"));
    atom.Scan();
    SetEnvironmentVariableW(L"TEMP", temp);
    const CTraceDataPtr refusal = Refusal(atom);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->m_mapString[L"leftreason"], L"refused:its folder is C:\\ (TEMP)");
}

// A rule over the folder that holds the product's own folder, and over the Windows folder's
// temporary files: the product's files and the system files are not offered, their neighbours
// are.
TEST_F(FileAtomTest, TheProductsOwnFilesAndTheSystemsFilesAreNeverOffered) {
    const std::wstring vendor = ShellFolder(CSIDL_APPDATA) + L"\\Halvorn";
    const std::wstring own = vendor + L"\\Sweepkit\\" + UniqueName(L"own") + L".tmp";
    const std::wstring beside = vendor + L"\\" + UniqueName(L"beside") + L".tmp";
    const std::wstring windows = ShellFolder(CSIDL_WINDOWS) + L"\\Temp\\" + UniqueName(L"systemp");
    ASSERT_TRUE(WriteFileBytes(own, "keep list"));
    ASSERT_TRUE(WriteFileBytes(beside, "beside"));
    ASSERT_TRUE(WriteFileBytes(windows + L"\\system.dat", "system"));
    ASSERT_TRUE(WriteFileBytes(windows + L"\\plain.dat", "plain"));
    ASSERT_TRUE(SetFileAttributesW((windows + L"\\system.dat").c_str(), FILE_ATTRIBUTE_SYSTEM));
    const struct {
        std::string attributes;
        std::wstring offered, never;
    } cases[] = {
        {Attr("path", vendor), beside, own},
        {Attr("path", vendor + L"\\Sweepkit") + "filename=\"" +
             ToUtf8(own.substr(own.rfind(L'\\') + 1)) + "\"",
         L"", own},
        {Attr("path", windows), windows + L"\\plain.dat", windows + L"\\system.dat"},
        {Attr("path", windows) + "filename=\"system.dat\"", L"", windows + L"\\system.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        TestFileAtom atom;
        ASSERT_TRUE(ParseAtom(atom, c.attributes));
        atom.m_pCallBack = &m_callBack;
        atom.Scan();
        bool offered = false;
        for (const CTraceDataPtr& trace : atom.m_vecTrace) {
            const std::wstring path = trace->m_mapString[L"filepath"];
            EXPECT_NE(path, c.never);
            offered = offered || path == c.offered;
        }
        EXPECT_EQ(offered, !c.offered.empty());
    }
    SetFileAttributesW((windows + L"\\system.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveTree(windows);
    DeleteFileW(own.c_str());
    DeleteFileW(beside.c_str());
}

}  // namespace
