// TraceAtomIniTest.cpp: the "ini" atom: section and key traces on ANSI, UTF-8 and UTF-16 files,
// cleans that keep the file's encoding and everything not selected, twins told apart, and a
// document another program holds left whole and said so.
#include <string>
#include <vector>

#include "TraceAtoms/TraceAtomIni.h"
#include "TraceAtoms/TraceFilter.h"
#include "WyTraceVocabulary.h"
#include "DocumentTestKit.h"

namespace {

using WyTest::Attr;

using DocTest::Encoding;

const Encoding kEncodings[] = {
    {"ANSI", "", &DocTest::Ansi},
    {"UTF-8", "\xEF\xBB\xBF", &DocTest::Utf8},
    {"UTF-16", "\xFF\xFE", &DocTest::Utf16LE},
};

const std::wstring kIni =
    L"[Recent]\r\nFile1=C:\\one.txt\r\nFile2=C:\\caf\u00e9.txt\r\n[Other]\r\nKeep=v\r\n";

class IniAtomTest : public DocTest::DocumentTest {
protected:
    std::vector<std::wstring> Keys(const CTraceAtomBase& atom) {
        std::vector<std::wstring> keys;
        for (const CTraceDataPtr& trace : atom.m_vecTrace)
            keys.push_back(trace->m_mapString.at(TraceField::kAppName) + L"/" +
                           trace->m_mapString.at(TraceField::kKeyName) + L"=" +
                           trace->m_mapString.at(TraceField::kString));
        return keys;
    }
    // The key traces a scan offers of a file that holds text.
    std::vector<std::wstring> ScanKeys(const std::string& text) {
        const std::wstring name = WyTest::UniqueName(L"keys") + L".ini";
        EXPECT_TRUE(WyTest::WriteFileBytes(m_dir / name, text));
        CTraceAtomIni atom;
        EXPECT_TRUE(ParseAndScan(atom, "ini", name, ""));
        return Keys(atom);
    }
};

TEST_F(IniAtomTest, KeyAndSectionCleansKeepTheEncodingAndTheRest) {
    const std::wstring recentOnly = WyTest::UniqueName(L"recent");
    tinyxml2::XMLDocument filters;
    ASSERT_EQ(tinyxml2::XML_SUCCESS,
              filters.Parse(("<filters><filter name=\"" + WyTest::ToUtf8(recentOnly) +
                             "\" column=\"appname\" relation=\"is\" value=\"Recent\" "
                             "action=\"include\"/></filters>").c_str()));
    ASSERT_TRUE(LoadFilters(filters.FirstChildElement("filters")));
    for (const Encoding& e : kEncodings) {
        const std::wstring name = WyTest::UniqueName(L"enc") + L".ini";
        ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / name, e.bom + e.encode(kIni)));
        ASSERT_TRUE(SetFileAttributesW((m_dir / name).c_str(), FILE_ATTRIBUTE_HIDDEN));

        CTraceAtomIni keys;
        ASSERT_TRUE(ParseAndScan(keys, "ini", name, ""));
        EXPECT_EQ(Keys(keys), (std::vector<std::wstring>{L"Recent/File1=C:\\one.txt",
                                                          L"Recent/File2=C:\\caf\u00e9.txt",
                                                          L"Other/Keep=v"}))
            << e.name;
        Clean(keys, {0});
        const std::string afterKey = Read(name);
        EXPECT_EQ(e.bom + e.encode(L"[Recent]\r\nFile2=C:\\caf\u00e9.txt\r\n[Other]\r\nKeep=v\r\n"),
                  afterKey)
            << e.name;

        CTraceAtomIni sections;
        ASSERT_TRUE(ParseAndScan(sections, "ini", name,
                                 "initype=\"app\" " + Attr("filter", recentOnly)));
        ASSERT_EQ(1u, sections.m_vecTrace.size()) << e.name;
        EXPECT_EQ(L"app", sections.m_vecTrace[0]->m_mapString[TraceField::kIniType]);
        EXPECT_EQ(L"", sections.m_vecTrace[0]->m_mapString[TraceField::kKeyName]);
        Clean(sections);
        const std::string afterSection = Read(name);
        EXPECT_EQ(0u, afterSection.find(e.bom)) << e.name;
        EXPECT_EQ(std::string::npos, afterSection.find(e.encode(L"[Recent]"))) << e.name;
        EXPECT_NE(std::string::npos, afterSection.find(e.encode(L"Keep=v"))) << e.name;
        EXPECT_TRUE(GetFileAttributesW((m_dir / name).c_str()) & FILE_ATTRIBUTE_HIDDEN) << e.name;
    }
    EXPECT_EQ(3u, OtherFiles(L"").size());  // one file per encoding, no copies left
}

TEST_F(IniAtomTest, ALineWithoutEqualsEndsTheFile) {
    EXPECT_EQ(ScanKeys("[S]\r\nA=1\r\nnoequals\r\nB=2\r\n[T]\r\nC=3\r\n"),
              std::vector<std::wstring>{L"S/A=1"});
}

TEST_F(IniAtomTest, ASectionTooLargeForTheBufferEndsTheFile) {
    std::string big = "[First]\r\nA=1\r\n[Big]\r\n";
    for (int i = 0; i < 4000; ++i) big += "Key" + std::to_string(i) + "=xxxxxx\r\n";
    big += "[Last]\r\nZ=9\r\n";
    EXPECT_EQ(ScanKeys(big), std::vector<std::wstring>{L"First/A=1"});
}

TEST_F(IniAtomTest, ADocumentInUseIsLeftAndSaidSo) {
    const std::wstring name = WyTest::UniqueName(L"locked") + L".ini";
    const std::string original = "[S]\r\nA = 1\r\nB=2\r\n";
    ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / name, original));
    CTraceAtomIni atom;
    ASSERT_TRUE(ParseAndScan(atom, "ini", name, ""));
    ASSERT_EQ(2u, atom.m_vecTrace.size());
    HANDLE held = CreateFileW((m_dir / name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    Clean(atom, {0});
    CloseHandle(held);
    EXPECT_EQ(original, Read(name));
    for (const std::wstring& other : OtherFiles(name)) ADD_FAILURE() << WyTest::ToUtf8(other);
    // Not reported cleaned: still listed, with its reason, its count still in the totals.
    EXPECT_FALSE(atom.m_vecTrace[0]->m_bCleaned);
    EXPECT_EQ(L"in use", atom.m_vecTrace[0]->m_mapString[TraceField::kLeftReason]);
    EXPECT_EQ(2u, m_callBack.LastTotals()[TraceField::kTraceCount]);

    // Once the other program lets go, the next clean takes it.
    Clean(atom, {0});
    EXPECT_EQ("[S]\r\nB=2\r\n", Read(name));
    EXPECT_TRUE(atom.m_vecTrace[0]->m_bCleaned);
    EXPECT_EQ(0u, atom.m_vecTrace[0]->m_mapString.count(TraceField::kLeftReason));
}

TEST_F(IniAtomTest, NothingLeftToRemoveWritesNothing) {
    const std::wstring name = WyTest::UniqueName(L"gone") + L".ini";
    ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / name, "[S]\r\nA=1\r\n"));
    CTraceAtomIni atom;
    ASSERT_TRUE(ParseAndScan(atom, "ini", name, ""));
    ASSERT_EQ(1u, atom.m_vecTrace.size());
    const std::string changed = "[S]\r\n  B = 2  \r\n";  // a rewrite would trim this line
    ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / name, changed));
    Clean(atom);
    EXPECT_EQ(changed, Read(name));
    EXPECT_EQ(0u, m_callBack.m_vecReports.back().second[TraceField::kTraceCount]);
    // Selected again and cleaned from totals given as 0, the count does not wrap below zero.
    atom.m_vecTrace[0]->m_bCheck = TRUE;
    atom.Clean(TraceStatMap{{TraceField::kTraceCount, 0}});
    EXPECT_EQ(0u, m_callBack.m_vecReports.back().second[TraceField::kTraceCount]);
}

// Twins: a key or a section given twice, or in another case, which a removal by name would
// take for one. The clean takes out exactly the line or section a trace was made from: a
// selected later twin goes while the deselected first stays.
TEST_F(IniAtomTest, ASelectedTwinNeverTakesTheDeselectedFirst) {
    struct Twins {
        const char* attributes;
        std::string text;
        std::string secondGone;
        std::string bothGone;
    };
    const Twins cases[] = {
        {"", "[S]\r\nK=victim\r\nK=chosen\r\nO=1\r\n", "[S]\r\nK=victim\r\nO=1\r\n",
         "[S]\r\nO=1\r\n"},
        {"", "[S]\r\nk=victim\r\nK=chosen\r\nO=1\r\n", "[S]\r\nk=victim\r\nO=1\r\n",
         "[S]\r\nO=1\r\n"},
        {"", "[S]\r\nK=same\r\nK=same\r\nO=1\r\n", "[S]\r\nK=same\r\nO=1\r\n",
         "[S]\r\nO=1\r\n"},
        {"initype=\"app\" ", "[S]\r\nA=victim\r\n[S]\r\nB=chosen\r\n[O]\r\nC=1\r\n",
         "[S]\r\nA=victim\r\n[O]\r\nC=1\r\n", "[O]\r\nC=1\r\n"},
        {"initype=\"app\" ", "[S]\r\nA=victim\r\n[s]\r\nB=chosen\r\n[O]\r\nC=1\r\n",
         "[S]\r\nA=victim\r\n[O]\r\nC=1\r\n", "[O]\r\nC=1\r\n"},
    };
    for (const Twins& c : cases) {
        const std::wstring name = WyTest::UniqueName(L"twins") + L".ini";
        ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / name, c.text));
        CTraceAtomIni second;
        ASSERT_TRUE(ParseAndScan(second, "ini", name, c.attributes));
        ASSERT_EQ(3u, second.m_vecTrace.size()) << c.text;
        Clean(second, {1});
        EXPECT_EQ(c.secondGone, Read(name)) << "the first twin survives";
        EXPECT_EQ(2u, m_callBack.m_vecReports.back().second[TraceField::kTraceCount]);

        ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / name, c.text));
        CTraceAtomIni both;
        ASSERT_TRUE(ParseAndScan(both, "ini", name, c.attributes));
        Clean(both, {0, 1});
        EXPECT_EQ(c.bothGone, Read(name)) << c.text;
    }
}

// The profile calls read a later section of a name as the first one: its keys are offered once,
// as they are, and not again under the later name.
TEST_F(IniAtomTest, ARepeatedSectionNameIsReadOnce) {
    EXPECT_EQ(ScanKeys("[S]\r\nK=1\r\n[s]\r\nK=2\r\n"), std::vector<std::wstring>{L"S/K=1"});
}

}  // namespace
