// TraceFilterTest.cpp: one filter's relations, the filter declarations and an atom's verdict.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "TraceAtoms/TraceFilter.h"
#include "support/TestDoubles.h"

using WyTest::TestAtom;

namespace {

// Declares filters in the process-wide table; each test uses names of its own.
void Declare(const std::wstring& name, const wchar_t* column, const wchar_t* relation,
             const wchar_t* value, BOOL include) {
    // Assigning through operator[] replaces an earlier filter of the same name. The relation is
    // not checked here, which lets a test declare one that LoadFilters or a judgement would have
    // to deal with.
    GetTraceFilters()[name] = TraceFilter{column, relation, value, include};
}

// The result says whether the filters could judge at all; pass has a meaning only when the result
// is TRUE.
struct Verdict {
    BOOL result;
    BOOL pass;
};

Verdict Judge(TestAtom& atom, const wchar_t* column, const wchar_t* value) {
    // The 2 is neither TRUE nor FALSE, so an equality check notices a pass that was never written.
    Verdict verdict{FALSE, 2};
    verdict.result = atom.CheckFilter(column, value, &verdict.pass);
    return verdict;
}

// The document dies on return, so the table must hold its own copies of the strings. A failed
// parse is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
BOOL LoadFiltersText(const char* xml) {
    tinyxml2::XMLDocument document;
    EXPECT_EQ(tinyxml2::XML_SUCCESS, document.Parse(xml));
    return LoadFilters(document.FirstChildElement("filters"));
}

}  // namespace

TEST(MatchFilter, RelationsFoldOnlyAsciiCapitals) {
    // The value is the name being judged and text is the filter's own. For "is not" and
    // "excludes", matched is TRUE when the text is not found.
    struct Case {
        const wchar_t* relation;
        const wchar_t* value;
        const wchar_t* text;
        BOOL matched;
    };
    // Some rows defeat shortcuts. For "AAB" contains "ab", the try at index 0 fails on its second
    // letter and the search must start again at index 1. In "a.LOG.log" the text ".LOG" occurs at
    // 1 and at 5, so taking the first hit as the end would fail. "[" and "{", like "@" and "`",
    // differ by 0x20 just as "A" and "a" do, so folding by that bit without a range check would
    // make them equal.
    const Case cases[] = {
        {L"is", L"Desktop.INI", L"desktop.ini", TRUE},
        {L"is", L"desktop.ini.bak", L"desktop.ini", FALSE},
        {L"is not", L"a.txt", L"b.txt", TRUE},
        {L"is not", L"A.TXT", L"a.txt", FALSE},
        {L"begin with", L"thumbcache_32.db", L"THUMBCACHE_", TRUE},
        {L"begin with", L"xthumbcache_32.db", L"thumbcache_", FALSE},
        {L"end with", L"REPORT.LOG", L".log", TRUE},
        {L"end with", L"a.log.txt", L".log", FALSE},
        {L"end with", L"log", L"x.log", FALSE},  // filter text longer than the value
        {L"contains", L"MyCacheDir", L"CACHE", TRUE},
        {L"contains", L"abc", L"abd", FALSE},
        {L"excludes", L"abc", L"B", FALSE},
        {L"excludes", L"abc", L"d", TRUE},
        // The filter's own text folds as well; a partial match just before the real one, a
        // text also found before the end, texts longer than the value.
        {L"is", L"abc", L"ABC", TRUE},
        {L"is", L"desk", L"desktop", FALSE},
        {L"contains", L"AAB", L"ab", TRUE},
        {L"end with", L"a.LOG.log", L".LOG", TRUE},
        {L"begin with", L"th", L"thumb", FALSE},
        {L"contains", L"ab", L"abc", FALSE},
        {L"excludes", L"ab", L"abc", TRUE},
        {L"contains", L"a\u00C9b", L"\u00E9", FALSE},
        // An empty filter text occurs everywhere.
        {L"begin with", L"abc", L"", TRUE},
        {L"end with", L"abc", L"", TRUE},
        {L"contains", L"abc", L"", TRUE},
        {L"excludes", L"abc", L"", FALSE},
        // Only A-Z fold: not the neighbours of the range, not other scripts.
        {L"is", L"\u00C9T\u00C9", L"\u00E9t\u00E9", FALSE},
        {L"is", L"\u00E9T\u00E9", L"\u00E9t\u00E9", TRUE},
        {L"is", L"\u0416", L"\u0436", FALSE},
        {L"is", L"[", L"{", FALSE},
        {L"is", L"@", L"`", FALSE},
        {L"is", L"AZ", L"az", TRUE},
    };
    for (const Case& c : cases) {
        TraceFilter filter{L"filename", c.relation, c.text, FALSE};
        // Starts at 2 so that a call which returns TRUE without setting it fails the comparison
        // below.
        BOOL matched = 2;
        EXPECT_TRUE(MatchFilter(filter, c.value, &matched)) << c.relation << L" " << c.value;
        EXPECT_EQ(c.matched, matched) << c.relation << L" " << c.value << L" / " << c.text;
    }
}

// Relation names are matched exactly, capitals included, although the compared texts fold. A FALSE
// return means "cannot judge", which differs from a judgement that did not match.
TEST(MatchFilter, UnknownRelationOrNullValueCannotJudge) {
    const wchar_t* relations[] = {L"IS", L"Is Not", L"begins with", L"equals", L""};
    BOOL matched = FALSE;
    for (const wchar_t* relation : relations) {
        TraceFilter filter{L"filename", relation, L"a", TRUE};
        EXPECT_FALSE(MatchFilter(filter, L"a", &matched)) << relation;
    }
    // The relation is a valid one here, so the null value alone causes the failure.
    TraceFilter filter{L"filename", L"is", L"a", TRUE};
    EXPECT_FALSE(MatchFilter(filter, nullptr, &matched));
}

TEST(CheckFilter, NoFiltersPassEverythingButBadArgumentsCannotJudge) {
    TestAtom atom;
    Verdict v = Judge(atom, L"filename", L"anything");
    EXPECT_TRUE(v.result);
    EXPECT_TRUE(v.pass);
    // Bad arguments fail even though this atom has no filter to apply.
    EXPECT_FALSE(Judge(atom, L"", L"a").result);
    EXPECT_FALSE(Judge(atom, nullptr, L"a").result);
    EXPECT_FALSE(Judge(atom, L"filename", nullptr).result);
}

// With excluding filters alone, a name that none of them matches passes. "a.txt" is let through
// here, where an including filter on the column would keep it out.
TEST(CheckFilter, ExcludingFiltersSkipWhatTheyMatch) {
    Declare(L"ex_desktop", L"filename", L"is", L"desktop.ini", FALSE);
    Declare(L"ex_thumbs", L"filename", L"is", L"thumbs.db", FALSE);
    TestAtom atom;
    atom.ParseFilterList(L"ex_desktop|ex_thumbs");
    const struct {
        const wchar_t* name;
        BOOL pass;
    } cases[] = {{L"DESKTOP.INI", FALSE}, {L"Thumbs.db", FALSE}, {L"a.txt", TRUE}};
    for (const auto& c : cases) {
        Verdict v = Judge(atom, L"filename", c.name);
        EXPECT_TRUE(v.result) << c.name;
        EXPECT_EQ(c.pass, v.pass) << c.name;
    }
}

TEST(CheckFilter, IncludingFilterKeepsOutWhatItDoesNotMatchOnItsColumnOnly) {
    Declare(L"in_log", L"filename", L"end with", L".log", TRUE);
    TestAtom atom;
    atom.ParseFilterList(L"in_log");
    EXPECT_TRUE(Judge(atom, L"filename", L"setup.LOG").pass);
    // Keeping a name out is still a successful judgement: the result is TRUE and only pass is
    // FALSE.
    Verdict other = Judge(atom, L"filename", L"setup.txt");
    EXPECT_TRUE(other.result);
    EXPECT_FALSE(other.pass);
    // "logs" would not match the filter either, but the filter is for another column, so it
    // neither keeps the folder out nor makes the judgement fail.
    Verdict folder = Judge(atom, L"dirname", L"logs");
    EXPECT_TRUE(folder.result);
    EXPECT_TRUE(folder.pass);
}

// Both filters of each pair match "cache_1", so only their order decides. The lists are written in
// reverse name order to show that the position in the list does not count.
TEST(CheckFilter, FirstMatchingFilterInNameOrderDecides) {
    Declare(L"fm_a_in", L"filename", L"contains", L"cache", TRUE);
    Declare(L"fm_b_ex", L"filename", L"begin with", L"cache", FALSE);
    Declare(L"fm_a_ex", L"filename", L"begin with", L"cache", FALSE);
    Declare(L"fm_b_in", L"filename", L"contains", L"cache", TRUE);

    TestAtom includeFirst;
    includeFirst.ParseFilterList(L"fm_b_ex|fm_a_in");  // the set orders them: a_in, b_ex
    EXPECT_TRUE(Judge(includeFirst, L"filename", L"cache_1").pass);

    TestAtom excludeFirst;
    excludeFirst.ParseFilterList(L"fm_b_in|fm_a_ex");
    // fm_a_ex sorts before fm_b_in, so the exclusion is met first and the including filter cannot
    // rescue the name.
    EXPECT_FALSE(Judge(excludeFirst, L"filename", L"cache_1").pass);

    // Neither matches: an including filter judged the column, so the name is kept out.
    Verdict none = Judge(excludeFirst, L"filename", L"other");
    EXPECT_TRUE(none.result);
    EXPECT_FALSE(none.pass);
}

// A filter that is not declared, or whose relation is unknown, makes the judgement fail; it is not
// skipped as if it were absent.
TEST(CheckFilter, UnknownNamesAndRelationsCannotJudge) {
    Declare(L"uk_caps", L"filename", L"IS", L"a", FALSE);
    TestAtom missing;
    missing.ParseFilterList(L"uk_not_declared_anywhere");
    EXPECT_FALSE(Judge(missing, L"filename", L"a").result);

    TestAtom caps;
    caps.ParseFilterList(L"uk_caps");
    EXPECT_FALSE(Judge(caps, L"filename", L"a").result);
    // The failure does not depend on the value: "b" differs from the filter's text and still gets
    // no verdict.
    EXPECT_FALSE(Judge(caps, L"filename", L"b").result);
    Verdict folder = Judge(caps, L"dirname", L"a");  // the broken filter does not judge folders
    EXPECT_TRUE(folder.result);
    EXPECT_TRUE(folder.pass);
}

TEST(LoadFilters, ReadsDeclarationsAndReplacesByName) {
    ASSERT_TRUE(LoadFiltersText(
        "<filters>"
        "<filter name=\"lf_one\" column=\"filename\" relation=\"is\" value=\"x\" action=\"include\"/>"
        "<filter name=\"lf_two\" column=\"dirname\" relation=\"contains\" value=\"\xC3\xA9\" "
        "action=\"Include\"/>"
        "</filters>"));
    // This refers to the live table, so the checks after the later loads see their changes.
    const TraceFilterMap& table = GetTraceFilters();
    ASSERT_EQ(1u, table.count(L"lf_one"));
    EXPECT_EQ(L"filename", table.at(L"lf_one").m_strColumn);
    EXPECT_EQ(L"is", table.at(L"lf_one").m_strRelation);
    EXPECT_EQ(L"x", table.at(L"lf_one").m_strValue);
    EXPECT_TRUE(table.at(L"lf_one").m_bInclude);
    // The UTF-8 bytes C3 A9 must arrive as the single character U+00E9.
    EXPECT_EQ(L"\u00E9", table.at(L"lf_two").m_strValue);
    EXPECT_FALSE(table.at(L"lf_two").m_bInclude);  // only "include" exactly includes

    // A later declaration of the same name changes the judgement of atoms that use it.
    TestAtom atom;
    // The atom gets its filter list once. The later verdicts change through new declarations
    // alone, without another ParseFilterList.
    atom.ParseFilterList(L"lf_one");
    EXPECT_TRUE(Judge(atom, L"filename", L"X").pass);
    ASSERT_TRUE(LoadFiltersText(
        "<filters><filter name=\"lf_one\" column=\"filename\" relation=\"is\" value=\"x\" "
        "action=\"exclude\"/></filters>"));
    EXPECT_FALSE(Judge(atom, L"filename", L"X").pass);
    // Loading adds to the table and replaces by name; filters the second text does not mention
    // stay.
    EXPECT_EQ(1u, table.count(L"lf_two"));
    // So does a new relation and value: what a judgement uses follows the declaration.
    ASSERT_TRUE(LoadFiltersText(
        "<filters><filter name=\"lf_one\" column=\"filename\" relation=\"end with\" "
        "value=\".TMP\" action=\"include\"/></filters>"));
    // "X" passed under the first declaration. It does not end with ".TMP", so the including filter
    // now keeps it out, while "a.tmp" folds to a match.
    EXPECT_FALSE(Judge(atom, L"filename", L"X").pass);
    EXPECT_TRUE(Judge(atom, L"filename", L"a.tmp").pass);
    ASSERT_TRUE(LoadFiltersText(
        "<filters><filter name=\"lf_one\" column=\"filename\" relation=\"IS\" value=\"x\" "
        "action=\"include\"/></filters>"));
    // An unknown relation does not fail the load; it shows only when a name is judged.
    EXPECT_FALSE(Judge(atom, L"filename", L"x").result);
}

// A list without a single filter element is a failure too. In the loop a complete filter comes
// before each broken one: the load must return FALSE yet keep the filter already read, so there is
// no rollback.
TEST(LoadFilters, IncompleteDeclarationsFailAndEarlierOnesStay) {
    EXPECT_FALSE(LoadFiltersText("<filters/>"));
    EXPECT_FALSE(LoadFiltersText("<filters><other/></filters>"));
    // The first five each lack one of the five attributes. Then come an empty value and a value
    // that is not UTF-8: C3 needs a following byte from 80 to BF, and 28 is outside that range.
    const char* broken[] = {
        "<filter column=\"c\" relation=\"is\" value=\"v\" action=\"include\"/>",
        "<filter name=\"b\" relation=\"is\" value=\"v\" action=\"include\"/>",
        "<filter name=\"b\" column=\"c\" value=\"v\" action=\"include\"/>",
        "<filter name=\"b\" column=\"c\" relation=\"is\" action=\"include\"/>",
        "<filter name=\"b\" column=\"c\" relation=\"is\" value=\"v\"/>",
        "<filter name=\"b\" column=\"c\" relation=\"is\" value=\"\" action=\"include\"/>",
        "<filter name=\"b\" column=\"c\" relation=\"is\" value=\"\xC3\x28\" action=\"x\"/>",
    };
    int index = 0;
    for (const char* second : broken) {
        // The table outlives each round, so a reused name would be found from an earlier round and
        // prove nothing. The action "x" is accepted, as only a missing action counts as
        // incomplete.
        const std::string first = "lf_kept_" + std::to_string(index++);
        const std::string xml = "<filters><filter name=\"" + first +
                                "\" column=\"c\" relation=\"is\" value=\"v\" action=\"x\"/>" +
                                second + "</filters>";
        EXPECT_FALSE(LoadFiltersText(xml.c_str())) << second;
        EXPECT_EQ(1u, GetTraceFilters().count(std::wstring(first.begin(), first.end()))) << second;
    }
}
