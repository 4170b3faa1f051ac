// FileAtomFixture.h: what the file-atom tests share: the atom with its inner steps opened, rule
// parsing, a skip list of the test's own, and the fixture of a fresh folder to scan and clean
// with a recording manager callback.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Common/WyCommonlib/WyCommon.h"
#include "TraceAtoms/TraceAtomFile.h"
#include "TraceMgr/LastCleanTime.h"
#include "support/RulesText.h"
#include "support/TestDoubles.h"
#include "support/TestSupport.h"

namespace WyTest {

// Opens the atom's inner steps to the tests.
class TestFileAtom : public CTraceAtomFile {
public:
    using CTraceAtomFile::ClearIEHistory;
    using CTraceAtomFile::LongPathForm;
    using CTraceAtomFile::RunOnHiddenDesktop;
    using CTraceAtomFile::m_nLevel;
    using CTraceAtomFile::m_strExpandPath;
};

// Parses <atom type="file" attributes/> for the item itemName.
BOOL ParseAtom(CTraceAtomFile& atom, const std::string& attributes,
               const wchar_t* itemName = L"files");

// The text of the skip list the atom reads ("\tracelist.drt", or the test's own when routed).
std::string ReadSkipList();

// Routes the atom's skip list to a list file of this test's own, through the library's real
// list-file functions. Scans in other test processes start the shared list anew whenever they
// find it empty, and so can take away an entry that a test is waiting for.
class PrivateSkipList {
public:
    PrivateSkipList();
    ~PrivateSkipList();
    bool usable() const { return m_bUsable; }

private:
    static bool TakeRealFunctions();
    static BOOL WINAPI Add(wchar_t* work, DWORD workChars, const wchar_t* text, const wchar_t*,
                           BOOL inCommonDir);
    static DWORD WINAPI Get(wchar_t* work, DWORD workChars, wchar_t* out, DWORD outChars,
                            const wchar_t*, BOOL inCommonDir);
    static BOOL WINAPI Del(wchar_t* work, DWORD workChars, const wchar_t* text, const wchar_t*,
                           BOOL inCommonDir);

    static WyCommonLib::Sig_AddSthToFile s_add;
    static WyCommonLib::Sig_GetBufFromFile s_get;
    static WyCommonLib::Sig_DelSthFromFile s_del;
    static std::wstring s_name;
    bool m_bUsable;  // first: the real functions are taken before the overrides hide them
    WyCommonLib::ScopedExportOverride m_add;
    WyCommonLib::ScopedExportOverride m_get;
    WyCommonLib::ScopedExportOverride m_del;
};

class FileAtomTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No clean has just run: the recent-file guard stays out of the way.
        g_llTraceLastCleanTime = 0;
        g_dTraceHoursSinceLastClean = 1000.0;
        ASSERT_TRUE(FileExists(m_dir.path()));
    }

    std::wstring Root() const { return m_dir.path(); }
    void Make(const std::wstring& relative, const std::string& bytes = "data") {
        ASSERT_TRUE(WriteFileBytes(m_dir / relative, bytes)) << ToUtf8(relative);
    }

    // Parses and scans an atom; the found paths relative to the root ("s1\b.txt").
    std::set<std::wstring> ScanRelative(TestFileAtom& atom, const std::string& attributes);

    std::set<std::wstring> ScanRelative(const std::string& attributes);
    // The sums of the counts of the atom's traces, what the manager hands to Clean.
    static TraceStatMap Totals(const CTraceAtomFile& atom);

    WyTest::TempDir m_dir{L"fileatom"};
    RecordingCallBack m_callBack;
};

typedef std::set<std::wstring> Names;

}  // namespace WyTest
