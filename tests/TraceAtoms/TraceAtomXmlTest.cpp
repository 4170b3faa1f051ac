// TraceAtomXmlTest.cpp: the "xml" atom: node paths, node and attribute cleans that write the rest
// of the document back as it was written, and the element a trace was made from being the one
// removed.
#include <string>
#include <vector>

#include "TraceAtoms/TraceAtomXml.h"
#include "WyTraceVocabulary.h"
#include "DocumentTestKit.h"

namespace {

using WyTest::Attr;

// The tests write small XML documents as raw bytes, scan them with an xml atom, clean chosen
// traces by their index in the scan's list, and read the file back. They compare text and bytes,
// not a parsed tree, since the atom must leave the unselected parts as they were written.
class XmlAtomTest : public DocTest::DocumentTest {
protected:
    // Returns the bare name, not the path. The name is unique so that several documents in one
    // test cannot overwrite each other.
    std::wstring Write(const std::string& xml) {
        const std::wstring name = WyTest::UniqueName(L"doc") + L".xml";
        EXPECT_TRUE(WyTest::WriteFileBytes(m_dir / name, xml));
        return name;
    }
    // Lists the values in scan order, the order Clean's indexes refer to. at() throws when a trace
    // has no value field, so a missing field cannot pass for an empty value.
    std::vector<std::wstring> Values(const CTraceAtomBase& atom) {
        std::vector<std::wstring> values;
        for (const CTraceDataPtr& trace : atom.m_vecTrace)
            values.push_back(trace->m_mapString.at(TraceField::kValue));
        return values;
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(XmlAtomTest, ANodeCleanKeepsReferencesTheDtdAndTheEncodingAsWritten) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
        "<!DOCTYPE h [<!ENTITY co \"Co\">]>\n"
        "<h><i path=\"caf&#233;\" n=\"&co;\"/><i path=\"gone\"/><i path=\"b\xE9\"/></h>\n";
    const std::wstring name = Write(xml);
    CTraceAtomXml atom;
    ASSERT_TRUE(ParseAndScan(atom, "xml", name, "nodepath=\"h/i\" attribute=\"path\""));
    // The character reference stays as typed in the trace's value, while the raw byte E9 is
    // decoded by the declared windows-1252 to U+00E9.
    EXPECT_EQ(Values(atom), (std::vector<std::wstring>{L"caf&#233;", L"gone", L"b\u00e9"}));
    Clean(atom, {1});
    const std::string after = Read(name);
    EXPECT_TRUE(Has(after, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>")) << after;
    EXPECT_TRUE(Has(after, "<!DOCTYPE h [<!ENTITY co \"Co\">]>")) << after;
    EXPECT_TRUE(Has(after, "path=\"caf&#233;\" n=\"&co;\"")) << after;
    // A lone E9 byte is not valid UTF-8, so it survives only if the file is written back in its
    // own encoding.
    EXPECT_TRUE(Has(after, "path=\"b\xE9\"")) << after;
    EXPECT_FALSE(Has(after, "gone")) << after;
    EXPECT_TRUE(OtherFiles(name).empty());
}

// Two elements share the value "dup", so the value alone cannot tell which one a trace means.
// Traces 0, 1 and 2 stand for ids 1, 2 and 3; a clean that removed the first "dup" it met would
// take id 1 in place of id 2.
TEST_F(XmlAtomTest, TheCleanRemovesTheElementItsTraceCameFrom) {
    const std::wstring name = Write(
        "\xEF\xBB\xBF<r><e id=\"1\" v=\"dup\"/><e id=\"2\" v=\"dup\"/><e id=\"3\" v=\"x\"/></r>");
    CTraceAtomXml atom;
    ASSERT_TRUE(ParseAndScan(atom, "xml", name, "nodepath=\"r/e\" attribute=\"v\""));
    ASSERT_EQ(3u, atom.m_vecTrace.size());
    Clean(atom, {1, 2});  // the first "dup" was deselected
    const std::string after = Read(name);
    EXPECT_EQ(0u, after.find("\xEF\xBB\xBF")) << after;
    EXPECT_TRUE(Has(after, "id=\"1\"")) << after;
    EXPECT_FALSE(Has(after, "id=\"2\"")) << after;
    EXPECT_FALSE(Has(after, "id=\"3\"")) << after;
}

// In the first case the second c lacks the attribute, so a="3" behind it is never reached. The
// third path shows that leading, doubled and trailing slashes change nothing. The last step, 259
// characters long, matches no element: the scan succeeds with no traces.
TEST_F(XmlAtomTest, PathsSelectEveryBranchAndStopAtAnElementWithoutTheAttribute) {
    const struct {
        std::string xml;
        std::string nodePath;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"<r><c a=\"1\"/><c/><c a=\"3\"/></r>", "r/c", {L"1"}},
        {"<r><c><g a=\"1\"/></c><c><g a=\"2\"/></c></r>", "r/c/g", {L"1", L"2"}},
        {"<r><c><g a=\"1\"/></c><c><g a=\"2\"/></c></r>", "/r//c/g/", {L"1", L"2"}},
        {"<r><c a=\"1\"/></r>", "r/" + std::string(259, 'c'), {}},
    };
    for (const auto& c : cases) {
        CTraceAtomXml atom;
        ASSERT_TRUE(ParseAndScan(atom, "xml", Write(c.xml),
                                 "nodepath=\"" + c.nodePath + "\" attribute=\"a\""));
        EXPECT_EQ(Values(atom), c.expected) << c.nodePath;
    }
}

TEST_F(XmlAtomTest, AttributeCleansAndCleansOfValuesThatWent) {
    const std::wstring name = Write("<r><e a=\"x\" keep=\"k\"/><e a=\"y\"/></r>");
    CTraceAtomXml atom;
    ASSERT_TRUE(ParseAndScan(atom, "xml", name,
                             "nodepath=\"r/e\" attribute=\"a\" clean=\"attribute\""));
    ASSERT_EQ(2u, atom.m_vecTrace.size());
    Clean(atom, {0});
    // An attribute clean empties the value but keeps the attribute, its neighbour and the second
    // element.
    EXPECT_EQ("<r><e a=\"\" keep=\"k\"/><e a=\"y\"/></r>", Read(name));

    // The document is replaced between scan and clean. Its line breaks and the space before "/>"
    // would probably not survive a rewrite, so equal text shows the file was left alone.
    const std::string changed = "<r>\n  <e a=\"other\" />\n</r>\n";
    const std::wstring second = Write("<r><e a=\"v\"/></r>");
    CTraceAtomXml stale;
    ASSERT_TRUE(ParseAndScan(stale, "xml", second, "nodepath=\"r/e\" attribute=\"a\""));
    ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / second, changed));
    Clean(stale);
    EXPECT_EQ(changed, Read(second));  // nothing matched: not even rewritten
    EXPECT_TRUE(stale.m_vecTrace[0]->m_bCleaned);
}

// A missing attribute and an empty one are refused alike.
TEST_F(XmlAtomTest, ParseNeedsANodePathAndAnAttribute) {
    const std::string cases[] = {"attribute=\"a\"", "nodepath=\"r\"", "nodepath=\"\" attribute=\"a\"",
                                 "nodepath=\"r\" attribute=\"\""};
    for (const std::string& attributes : cases) {
        CTraceAtomXml atom;
        EXPECT_FALSE(ParseAndScan(atom, "xml", L"x.xml", attributes)) << attributes;
    }
}

// One trace is cleaned against a total of 0. An unsigned 0 - 1 would become a huge count, so the
// last report must still say 0.
TEST_F(XmlAtomTest, TotalsNeverWrapBelowZero) {
    const std::wstring name = Write("<r><e a=\"x\"/></r>");
    CTraceAtomXml atom;
    ASSERT_TRUE(ParseAndScan(atom, "xml", name, "nodepath=\"r/e\" attribute=\"a\""));
    ASSERT_EQ(1u, atom.m_vecTrace.size());
    atom.Clean(TraceStatMap{{TraceField::kTraceCount, 0}});
    EXPECT_EQ(0u, m_callBack.m_vecReports.back().second[TraceField::kTraceCount]);
}

}  // namespace

