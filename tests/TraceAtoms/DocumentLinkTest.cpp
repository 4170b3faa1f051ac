// DocumentLinkTest.cpp: the INI and XML atoms rewrite a document through a copy that takes the
// original's place; a document that is a Unix link to a file outside the rule's folder must
// leave that file and the link as they were, while a real document beside it is still cleaned.
#include <memory>
#include <string>

#include "TraceAtoms/TraceAtomIni.h"
#include "TraceAtoms/TraceAtomXml.h"
#include "DocumentTestKit.h"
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

}  // namespace
