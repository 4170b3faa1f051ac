// DocumentEditTest.cpp: INI and XML cleans as text edits: the whole file after a clean is the
// file before it less the bytes of what was chosen (and the line break and indent that led to a
// removed element), in each encoding: blank lines, spacing, comments, quotes, line breaks and
// the byte-order mark stay as the document's owner wrote them.
#include <iterator>
#include <string>
#include <vector>

#include "TraceAtoms/TraceAtomIni.h"
#include "TraceAtoms/TraceAtomXml.h"
#include "WyTraceVocabulary.h"
#include "DocumentTestKit.h"

namespace {

using DocTest::Ansi;
using DocTest::Encoding;
using DocTest::Utf16BE;
using DocTest::Utf16LE;
using DocTest::Utf8;

const Encoding kEncodings[] = {
    {"ANSI", "", &Ansi},
    {"UTF-8 without mark", "", &Utf8},
    {"UTF-8", "\xEF\xBB\xBF", &Utf8},
    {"UTF-16LE", "\xFF\xFE", &Utf16LE},
    {"UTF-16BE", "\xFE\xFF", &Utf16BE},
};

struct EditCase {
    const char* what;
    std::string attributes;
    std::wstring before;
    size_t traces;               // what the scan offers
    std::vector<size_t> chosen;  // indexes of the traces cleaned
    std::wstring after;
};

class DocumentEditTest : public DocTest::DocumentTest {
protected:
    // Each case in each encoding: the file after the clean is exactly the expected text.
    template <typename Atom>
    void Check(const char* type, const char* ext, const EditCase& c, const Encoding& e) {
        SCOPED_TRACE(std::string(c.what) + " in " + e.name);
        const std::wstring name = WyTest::UniqueName(L"edit") + WyTest::FromUtf8(ext);
        ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / name, e.bom + e.encode(c.before)));
        Atom atom;
        ASSERT_TRUE(ParseAndScan(atom, type, name, c.attributes));
        ASSERT_EQ(c.traces, atom.m_vecTrace.size());
        Clean(atom, c.chosen);
        EXPECT_EQ(e.bom + e.encode(c.after), Read(name));
        for (size_t i : c.chosen) EXPECT_TRUE(atom.m_vecTrace[i]->m_bCleaned) << i;
        for (const std::wstring& other : OtherFiles(name))
            EXPECT_EQ(std::wstring::npos, other.find(L".wytmp")) << WyTest::ToUtf8(other);
    }
};

const std::wstring kIni =
    L"; written by hand\r\n"
    L"[Recent]\r\n"
    L"\r\n"
    L"File1 = C:\\caf\u00e9.txt\r\n"
    L"  File2=C:\\two.txt  \r\n"
    L"\r\n"
    L"[Other]\r\n"
    L"Keep = v\r\n";

TEST_F(DocumentEditTest, IniCleansTakeOutOnlyTheChosenLines) {
    const EditCase cases[] = {
        {"a key between blank lines", "", kIni, 3, {0},
         L"; written by hand\r\n[Recent]\r\n\r\n  File2=C:\\two.txt  \r\n\r\n"
         L"[Other]\r\nKeep = v\r\n"},
        {"every key of a section", "", kIni, 3, {0, 1},
         L"; written by hand\r\n[Recent]\r\n\r\n\r\n[Other]\r\nKeep = v\r\n"},
        {"a section and its blank lines", "initype=\"app\" ", kIni, 2, {0},
         L"; written by hand\r\n[Other]\r\nKeep = v\r\n"},
        {"the last section", "initype=\"app\" ", kIni, 2, {1},
         L"; written by hand\r\n[Recent]\r\n\r\nFile1 = C:\\caf\u00e9.txt\r\n"
         L"  File2=C:\\two.txt  \r\n\r\n"},
    };
    for (const Encoding& e : kEncodings) {
        for (const EditCase& c : cases) Check<CTraceAtomIni>("ini", ".ini", c, e);
    }
}

TEST_F(DocumentEditTest, IniSectionsLineBreaksAndCommentsAsWritten) {
    const EditCase cases[] = {
        // A comment in a section goes with it; the one leading into the next section stays.
        {"a section with comments", "initype=\"app\" ",
         L"[A]\r\nk=1\r\n; on A\r\nj=2\r\n\r\n; about B\r\n[B]\r\nx=1\r\n", 2, {0},
         L"; about B\r\n[B]\r\nx=1\r\n"},
        {"line feeds only, no last one", "", L"[S]\nA=1\nB=2", 2, {1}, L"[S]\nA=1\n"},
        {"a last section without a line break", "initype=\"app\" ",
         L"[S]\r\nA=1\r\n\r\n[T]\r\nB=2", 2, {1}, L"[S]\r\nA=1\r\n\r\n"},
        {"mixed line breaks", "", L"[S]\r\nA=1\nB=2\r\n", 2, {0}, L"[S]\r\nB=2\r\n"},
        {"a header with text after it", "", L"[S] ; recent\r\nA=1\r\nB=2\r\n", 2, {1},
         L"[S] ; recent\r\nA=1\r\n"},
    };
    for (const EditCase& c : cases) Check<CTraceAtomIni>("ini", ".ini", c, kEncodings[0]);
}

// A configuration as an editor writes it: a declaration and a comment each on a line of their
// own, CRLF, indents, single and double quotes, spacing inside tags, an element written with its
// end tag.
const std::wstring kConfig =
    L"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
    L"<NotepadPlus>\r\n"
    L"    <!-- recent files -->\r\n"
    L"    <History nbMaxFile='10'  inSubMenu=\"no\">\r\n"
    L"        <File filename=\"C:\\caf\u00e9.txt\" />\r\n"
    L"        <File filename='C:\\two.txt'/>\r\n"
    L"        <File filename=\"C:\\three.txt\"></File>\r\n"
    L"    </History>\r\n"
    L"    <Empty></Empty>\r\n"
    L"</NotepadPlus>\r\n";

std::wstring Without(std::wstring text, const std::wstring& part) {
    const size_t at = text.find(part);
    if (at != std::wstring::npos) text.erase(at, part.size());
    return text;
}

TEST_F(DocumentEditTest, XmlCleansTakeOutOnlyTheChosenElementsOrValues) {
    const std::string files = "nodepath=\"NotepadPlus/History/File\" attribute=\"filename\" ";
    const std::wstring utf16Config = [] {
        std::wstring text = kConfig;
        text.replace(text.find(L"UTF-8"), 5, L"UTF-16");
        return text;
    }();
    const EditCase cases[] = {
        {"the middle element", files, kConfig, 3, {1},
         Without(kConfig, L"\r\n        <File filename='C:\\two.txt'/>")},
        {"the first element", files, kConfig, 3, {0},
         Without(kConfig, L"\r\n        <File filename=\"C:\\caf\u00e9.txt\" />")},
        {"every element", files, kConfig, 3, {0, 1, 2},
         L"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<NotepadPlus>\r\n"
         L"    <!-- recent files -->\r\n    <History nbMaxFile='10'  inSubMenu=\"no\">\r\n"
         L"    </History>\r\n    <Empty></Empty>\r\n</NotepadPlus>\r\n"},
        {"a value emptied", "nodepath=\"NotepadPlus/History/File\" attribute=\"filename\" "
                            "clean=\"attribute\" ",
         kConfig, 3, {1}, Without(kConfig, L"C:\\two.txt")},
        {"a document declared UTF-16", files, utf16Config, 3, {2},
         Without(utf16Config, L"\r\n        <File filename=\"C:\\three.txt\"></File>")},
    };
    std::vector<Encoding> encodings(std::begin(kEncodings), std::end(kEncodings));
    encodings.push_back({"UTF-16LE without mark", "", &Utf16LE});  // told by its first "<"
    for (const Encoding& e : encodings) {
        for (const EditCase& c : cases) {
            // The rule names the encoding of values for byte documents.
            const std::string utf8Values = e.encode == &Ansi ? "" : "encoding=\"UTF-8\" ";
            EditCase withEncoding = c;
            withEncoding.attributes += utf8Values;
            Check<CTraceAtomXml>("xml", ".xml", withEncoding, e);
        }
    }
}

TEST_F(DocumentEditTest, XmlMixedContentCommentsAndCdataAsWritten) {
    const EditCase cases[] = {
        // In mixed content the spacing around an element is text: it stays.
        {"inline in mixed content", "nodepath=\"r/p/i\" attribute=\"a\" ",
         L"<r><p>Hello <b>x</b> <i a=\"1\">y</i> end</p></r>", 1, {0},
         L"<r><p>Hello <b>x</b>  end</p></r>"},
        {"an element with children and a comment", "nodepath=\"r/e\" attribute=\"v\" ",
         L"<r>\n\t<e v=\"1\">\n\t\t<c/>\n\t\t<!-- c -->\n\t</e>\n\t<e v=\"2\"/>\n</r>\n", 2, {0},
         L"<r>\n\t<e v=\"2\"/>\n</r>\n"},
        {"markup inside CDATA is text", "nodepath=\"r/e\" attribute=\"v\" ",
         L"<r><![CDATA[<e v=\"1\"/>]]><e v=\"1\"/></r>", 1, {0},
         L"<r><![CDATA[<e v=\"1\"/>]]></r>"},
        {"a declaration, a document type and a comment before the root",
         "nodepath=\"r/e\" attribute=\"v\" ",
         L"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY co \"Co\">]>\n<!-- note -->\n"
         L"<r>\n  <e v=\"&co;\"/>\n  <e v='2'></e>\n</r>\n",
         2, {1}, L"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY co \"Co\">]>\n<!-- note -->\n"
              L"<r>\n  <e v=\"&co;\"/>\n</r>\n"},
    };
    for (const EditCase& c : cases) Check<CTraceAtomXml>("xml", ".xml", c, kEncodings[2]);
}

// Each document is rewritten once with all its chosen traces; a stop or pause is taken between
// documents: a stop asked while the first document's traces are handed over ends the clean
// after that document, whole.
class StopAfterFirstTrace : public WyTest::RecordingCallBack {
public:
    void STDMETHODCALLTYPE OnCleanTraceData(const CTraceDataPtr& trace) override {
        RecordingCallBack::OnCleanTraceData(trace);
        m_bStopped = TRUE;
    }
};

TEST_F(DocumentEditTest, AStopOrPauseIsTakenBetweenDocuments) {
    const std::string text = "[S]\r\nA=1\r\nB=2\r\nC=3\r\n";
    ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / L"one.ini", text));
    ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / L"two.ini", text));
    CTraceAtomIni atom;
    ASSERT_TRUE(ParseAndScan(atom, "ini", L"one.ini|two.ini", ""));
    ASSERT_EQ(6u, atom.m_vecTrace.size());

    const int waits = m_callBack.m_nWaits;
    Clean(atom, {0, 1, 3, 4});
    EXPECT_EQ(2, m_callBack.m_nWaits - waits) << "one pause check a document";

    ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / L"one.ini", text));
    ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / L"two.ini", text));
    StopAfterFirstTrace stopping;
    CTraceAtomIni stopped;
    ASSERT_TRUE(ParseAndScan(stopped, "ini", L"one.ini|two.ini", ""));
    stopped.m_pCallBack = &stopping;
    Clean(stopped, {0, 1, 3, 4});
    EXPECT_EQ("[S]\r\nC=3\r\n", Read(L"one.ini"));
    EXPECT_EQ(text, Read(L"two.ini"));
    EXPECT_TRUE(stopped.m_vecTrace[1]->m_bCleaned);
    EXPECT_FALSE(stopped.m_vecTrace[3]->m_bCleaned);
    EXPECT_EQ(2u, stopping.m_vecToClean.size());
}

}  // namespace
