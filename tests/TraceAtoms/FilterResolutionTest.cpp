// FilterResolutionTest.cpp: an atom resolves its filter names once, and again whenever the rules
// change the table, so a later load still changes its judgement.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "support/TestDoubles.h"
#include "TraceAtoms/TraceFilter.h"

using CTestAtom = WyTest::TestAtom;

namespace {

BOOL LoadFiltersText(const char* xml) {
    tinyxml2::XMLDocument document;
    EXPECT_EQ(tinyxml2::XML_SUCCESS, document.Parse(xml));
    return LoadFilters(document.FirstChildElement("filters"));
}

// The verdict on a file name; -1 when no judgement could be made.
int Judge(CTestAtom& atom, const wchar_t* name) {
    BOOL pass = FALSE;
    if (!atom.CheckFilter(L"filename", name, &pass)) return -1;
    return pass ? 1 : 0;
}

}  // namespace

TEST(FilterResolution, LaterLoadsRedefineAndDeclareWhatAnAtomNames) {
    CTestAtom atom;
    ASSERT_TRUE(atom.ParseFilterList(L"res_late|res_one"));
    ASSERT_TRUE(LoadFiltersText(
        "<filters><filter name=\"res_one\" column=\"filename\" relation=\"is\" value=\"a.log\" "
        "action=\"exclude\"/></filters>"));
    EXPECT_EQ(-1, Judge(atom, L"a.log"));  // "res_late" is not declared yet

    ASSERT_TRUE(LoadFiltersText(
        "<filters><filter name=\"res_late\" column=\"dirname\" relation=\"is\" value=\"x\" "
        "action=\"exclude\"/></filters>"));
    EXPECT_EQ(0, Judge(atom, L"A.LOG"));
    EXPECT_EQ(1, Judge(atom, L"b.log"));

    // The same name, redefined: the atom judges by the new definition.
    ASSERT_TRUE(LoadFiltersText(
        "<filters><filter name=\"res_one\" column=\"filename\" relation=\"end with\" "
        "value=\".txt\" action=\"include\"/></filters>"));
    EXPECT_EQ(0, Judge(atom, L"a.log"));
    EXPECT_EQ(1, Judge(atom, L"b.TXT"));

    // Names added to the atom after it judged are resolved too.
    ASSERT_TRUE(atom.ParseFilterList(L"res_missing"));
    EXPECT_EQ(-1, Judge(atom, L"b.txt"));
}
