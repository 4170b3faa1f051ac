// DocumentLinkTest.cpp: the INI and XML atoms rewrite a document through a copy that takes the
// original's place; a document that is a Unix link to a file outside the rule's folder must
// leave that file and the link as they were, while a real document beside it is still cleaned.
// A folder (or its parent) swapped for a link to a victim's folder between the scan and the
// clean, once or again and again while the clean runs, leaves the victim's documents of the same
// names byte for byte as they were.
#include <memory>
#include <string>

#include "TraceAtoms/TraceAtomIni.h"
#include "TraceAtoms/TraceAtomXml.h"
#include "WyTraceVocabulary.h"
#include "DocumentTestKit.h"
#include "support/LinkSwap.h"
#include "support/ScopedUnixLink.h"

namespace {

struct DocumentCase {
    const char* type;
    const char* attributes;
    std::string text;
    std::string cleanedPart;  // what the clean removes from the real document
};

const DocumentCase kCases[] = {
    {"ini", "", "[Recent]\r\nFile1=C:\\victim.txt\r\n", "File1"},
    {"xml", "nodepath=\"r/e\" attribute=\"v\"", "<r><e v=\"victim\"/></r>", "victim"},
};

class DocumentLinkTest : public DocTest::DocumentTest {
protected:
    WyTest::TempDir m_outside{L"victim"};
};

TEST_F(DocumentLinkTest, ALinkedDocumentLeavesItsTargetAndTheLinkAlone) {
    for (const DocumentCase& c : kCases) {
        const std::wstring ext = std::wstring(L".") + WyTest::FromUtf8(c.type);
        const std::wstring victim = m_outside / (WyTest::UniqueName(L"victim") + ext);
        ASSERT_TRUE(WyTest::WriteFileBytes(victim, c.text));
        const std::wstring real = WyTest::UniqueName(L"real") + ext;
        ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / real, c.text));
        const std::wstring linkName = WyTest::UniqueName(L"link") + ext;
        WyTest::ScopedUnixLink link(m_dir / linkName, victim);
        ASSERT_TRUE(link.made()) << c.type;

        std::unique_ptr<CTraceAtomFile> atom;
        if (std::string(c.type) == "ini") atom.reset(new CTraceAtomIni);
        else atom.reset(new CTraceAtomXml);
        ASSERT_TRUE(ParseAndScan(*atom, c.type, real + L"|" + linkName, c.attributes));
        ASSERT_EQ(2u, atom->m_vecTrace.size()) << c.type;  // both are shown
        Clean(*atom);

        std::string after;
        ASSERT_TRUE(WyTest::ReadFileBytes(victim, &after)) << c.type << ": the victim is gone";
        EXPECT_TRUE(c.text == after) << c.type << ": " << after.size() << " bytes";
        EXPECT_TRUE(link.IsIntact()) << c.type;
        EXPECT_EQ(std::string::npos, Read(real).find(c.cleanedPart)) << c.type;
        // No copy or backup is left beside them.
        for (const std::wstring& name : OtherFiles(real))
            EXPECT_EQ(std::wstring::npos, name.find(L".wytmp")) << WyTest::ToUtf8(name);
    }
}

// The rule's folder base\app\scanme, and a victim's folders of the same shape elsewhere.
class DocumentSwapTest : public DocTest::DocumentTest {
protected:
    void SetUp() override {
        DocTest::DocumentTest::SetUp();
        for (const std::wstring& folder : {m_dir / L"app", m_dir / L"app\\scanme",
                                           m_outside / L"app", m_outside / L"app\\scanme"})
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    }
    std::wstring Real(const std::wstring& name) const { return m_dir / (L"app\\scanme\\" + name); }
    std::wstring Victim(const std::wstring& name) const {
        return m_outside / (L"app\\scanme\\" + name);
    }
    // Every document written anew, the same in both places.
    void WriteDocuments(size_t count) {
        for (size_t i = 0; i < count; ++i) {
            for (const DocumentCase& c : kCases) {
                const std::wstring name = Name(c, i);
                ASSERT_TRUE(WyTest::WriteFileBytes(Real(name), c.text));
                ASSERT_TRUE(WyTest::WriteFileBytes(Victim(name), c.text));
            }
        }
    }
    static std::wstring Name(const DocumentCase& c, size_t i) {
        return L"doc" + std::to_wstring(i) + L"." + WyTest::FromUtf8(c.type);
    }
    // An atom of each kind over the documents, scanned while the folder is itself.
    void Scan(size_t count, std::unique_ptr<CTraceAtomFile> atoms[2]) {
        for (size_t k = 0; k < 2; ++k) {
            const DocumentCase& c = kCases[k];
            std::wstring names;
            for (size_t i = 0; i < count; ++i) names += (i ? L"|" : L"") + Name(c, i);
            if (k == 0) atoms[k].reset(new CTraceAtomIni);
            else atoms[k].reset(new CTraceAtomXml);
            tinyxml2::XMLDocument doc;
            const std::string xml = std::string("<atom type=\"") + c.type + "\" " +
                                    WyTest::Attr("path", m_dir / L"app\\scanme") +
                                    WyTest::Attr("filename", names) + c.attributes + "/>";
            ASSERT_EQ(tinyxml2::XML_SUCCESS, doc.Parse(xml.c_str()));
            ASSERT_TRUE(atoms[k]->Parse(L"docitem", doc.FirstChildElement("atom")));
            atoms[k]->m_pCallBack = &m_callBack;
            atoms[k]->Scan();
            ASSERT_EQ(count, atoms[k]->m_vecTrace.size()) << c.type;
        }
    }
    void ExpectVictimsUntouched(size_t count) {
        for (size_t i = 0; i < count; ++i) {
            for (const DocumentCase& c : kCases) {
                std::string bytes;
                EXPECT_TRUE(WyTest::ReadFileBytes(Victim(Name(c, i)), &bytes) && bytes == c.text)
                    << WyTest::ToUtf8(Name(c, i));
            }
        }
        // No text of the rule's documents reached the victim's folder. (Under Wine a file made
        // by name while its folder is being swapped may land where the link leads; a copy that
        // did is never written to, and stays there empty.)
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(Victim(L"*.wytmp*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return;
        do {
            EXPECT_EQ(0u, data.nFileSizeLow) << WyTest::ToUtf8(data.cFileName);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }

    WyTest::TempDir m_outside{L"victim"};
};

TEST_F(DocumentSwapTest, AFolderOrItsParentSwappedAtThePromptLeavesTheVictim) {
    struct Swap {
        const wchar_t* folder;  // below the test folder
        const wchar_t* victim;  // below the victim's
    };
    const Swap swaps[] = {{L"app\\scanme", L"app\\scanme"}, {L"app", L"app"}};
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(WyTest::ToUtf8(swap.folder));
        WriteDocuments(1);
        std::unique_ptr<CTraceAtomFile> atoms[2];
        Scan(1, atoms);
        {
            WyTest::CLinkSwap swapped(m_dir / swap.folder, m_outside / swap.victim);
            ASSERT_TRUE(swapped.Swap());
            for (auto& atom : atoms) Clean(*atom);
            ASSERT_TRUE(swapped.Restore());
        }
        ExpectVictimsUntouched(1);
        for (size_t k = 0; k < 2; ++k) {
            const CTraceDataPtr& trace = atoms[k]->m_vecTrace[0];
            EXPECT_FALSE(trace->m_bCleaned) << kCases[k].type;
            EXPECT_EQ(L"moved since the scan", trace->m_mapString[TraceField::kLeftReason]);
            std::string real;
            EXPECT_TRUE(WyTest::ReadFileBytes(Real(Name(kCases[k], 0)), &real) &&
                        real == kCases[k].text)
                << "left where the scan saw it";
        }
        // Back in its place, the folder's documents are cleaned as chosen.
        for (auto& atom : atoms) Clean(*atom);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_TRUE(atoms[k]->m_vecTrace[0]->m_bCleaned);
            std::string real;
            ASSERT_TRUE(WyTest::ReadFileBytes(Real(Name(kCases[k], 0)), &real));
            EXPECT_EQ(std::string::npos, real.find(kCases[k].cleanedPart)) << kCases[k].type;
        }
        ExpectVictimsUntouched(1);
    }
}

TEST_F(DocumentSwapTest, ACleanRacedByAFolderSwappedEveryTwoMillisecondsLeavesTheVictim) {
    const size_t kDocuments = 8;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        WriteDocuments(kDocuments);
        std::unique_ptr<CTraceAtomFile> atoms[2];
        Scan(kDocuments, atoms);
        WyTest::CLinkSwap swapping(m_dir / (round % 2 ? L"app" : L"app\\scanme"),
                                     m_outside / (round % 2 ? L"app" : L"app\\scanme"));
        ASSERT_TRUE(swapping.StartRace(40, 2));
        for (auto& atom : atoms) Clean(*atom);
        EXPECT_TRUE(swapping.FinishRace());
        ExpectVictimsUntouched(kDocuments);
        // Each real document is cleaned or left whole, never anything else.
        for (size_t k = 0; k < 2; ++k) {
            for (size_t i = 0; i < kDocuments; ++i) {
                std::string real;
                ASSERT_TRUE(WyTest::ReadFileBytes(Real(Name(kCases[k], i)), &real));
                const bool cleaned = real.find(kCases[k].cleanedPart) == std::string::npos;
                EXPECT_TRUE(cleaned || real == kCases[k].text) << real;
                EXPECT_EQ(cleaned, atoms[k]->m_vecTrace[i]->m_bCleaned != FALSE)
                    << WyTest::ToUtf8(Name(kCases[k], i)) << " reported as it is";
            }
        }
    }
}

}  // namespace
