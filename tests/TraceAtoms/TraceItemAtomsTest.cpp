// TraceItemAtomsTest.cpp: the factory's type names and the classes they make, and how an item's
// node becomes its atoms.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <typeinfo>

#include "TraceAtoms/TraceAotomIEHistoryUrl.h"
#include "TraceAtoms/TraceAtomClipbrd.h"
#include "TraceAtoms/TraceAtomFile.h"
#include "TraceAtoms/TraceAtomIEAutoCompleteForm.h"
#include "TraceAtoms/TraceAtomIni.h"
#include "TraceAtoms/TraceAtomReg.h"
#include "TraceAtoms/TraceAtomSqlite.h"
#include "TraceAtoms/TraceAtomXml.h"
#include "TraceAtoms/TraceItemAtoms.h"
#include "support/TestDoubles.h"

namespace {

// The returned element belongs to the document, so the document must outlive any use of it. A
// parse failure is recorded without ending the test, and a root with another name gives null.
const tinyxml2::XMLElement* ParseNode(tinyxml2::XMLDocument& document, const char* xml) {
    EXPECT_EQ(tinyxml2::XML_SUCCESS, document.Parse(xml));
    return document.FirstChildElement("node");
}

}  // namespace

TEST(AtomFactory, EachTypeNameMakesItsClass) {
    struct Case {
        const wchar_t* name;
        int type;
        // A reference is enough here, because type_info objects live until the program ends.
        const std::type_info& cls;
    };
    const Case cases[] = {
        {L"file", TRACE_FILE, typeid(CTraceAtomFile)},
        {L"reg", TRACE_REG, typeid(CTraceAtomReg)},
        {L"ini", TRACE_INI, typeid(CTraceAtomIni)},
        {L"sqlite", TRACE_SQLITE, typeid(CTraceAtomSqlite)},
        {L"xml", TRACE_XML, typeid(CTraceAtomXml)},
        {L"clipbrd", TRACE_CLIPBRD, typeid(CTraceAtomClipbrd)},
        {L"ieautocomplete", TRACE_IEAUTOCOMPLETE, typeid(CTraceAtomIEAutoCompleteForm)},
        {L"iehistoryurl", TRACE_IEHISTORYURL, typeid(CTraceAotomIEHistoryUrl)},
    };
    for (const Case& c : cases) {
        CTraceAtomPtr atom;
        // A failure has to end the test here, since the next lines dereference the atom.
        ASSERT_TRUE(CreateTraceAtom(c.name, &atom)) << c.name;
        EXPECT_EQ(c.type, atom->m_nType) << c.name;
        // Going through the dereferenced pointer compares the dynamic class, so an atom of the
        // right type number but the wrong class still fails.
        EXPECT_TRUE(typeid(*atom.get()) == c.cls) << c.name;
        // One reference means the smart pointer is the sole holder. An extra count left by the
        // factory would keep the atom alive after the pointer is gone.
        EXPECT_EQ(1, atom->m_nRef) << c.name;
        EXPECT_EQ(L"all", atom->m_strOs) << c.name;
        EXPECT_EQ(nullptr, atom->m_pCallBack) << c.name;
        EXPECT_TRUE(atom->m_vecTrace.empty()) << c.name;
        EXPECT_EQ(0u, atom->m_dwProgressTick) << c.name;
    }
}

TEST(AtomFactory, OnlyExactNamesMakeAnAtom) {
    // Each name misses a real one by case, a blank, extra letters or a different word, so a
    // comparison that ignores case, trims or matches only a prefix would fail here.
    const wchar_t* names[] = {L"File", L"REG", L"Clipbrd", L"file ", L" xml", L"ieAutoComplete",
                              L"iehistoryurls", L"ieautocompleteform", L"registry", L""};
    for (const wchar_t* name : names) {
        CTraceAtomPtr atom;
        EXPECT_FALSE(CreateTraceAtom(name, &atom)) << name;
        EXPECT_FALSE(atom) << name;
    }
}

TEST(ItemAtoms, LoadsEveryAtomOfTheItemInOrder) {
    tinyxml2::XMLDocument document;
    TraceItemAtoms item;
    // The first atom has no os attribute and the second has one, which shows that a given value
    // replaces the factory's "all".
    ASSERT_TRUE(item.LoadAtoms(ParseNode(document,
        "<node name=\"clip\" type=\"item\"><ext>extra</ext>"
        "<atom type=\"clipbrd\"/><atom type=\"ieautocomplete\" os=\"xp\"/></node>")));
    EXPECT_EQ(L"clip", item.m_strItemName);
    EXPECT_EQ(L"extra", item.m_strExt);
    ASSERT_EQ(2u, item.m_vecAtom.size());
    EXPECT_EQ(TRACE_CLIPBRD, item.m_vecAtom[0]->m_nType);
    EXPECT_EQ(TRACE_IEAUTOCOMPLETE, item.m_vecAtom[1]->m_nType);
    EXPECT_EQ(L"xp", item.m_vecAtom[1]->m_strOs);
    for (const CTraceAtomPtr& atom : item.m_vecAtom) {
        // The atoms carry the item's name, not one of their own.
        EXPECT_EQ(L"clip", atom->m_strName);
        EXPECT_EQ(1, atom->m_nRef);
    }

    WyTest::RecordingCallBack callBack;
    // The call must follow LoadAtoms here, because the check is that atoms already in the list
    // receive the pointer.
    item.SetCallBack(&callBack);
    for (const CTraceAtomPtr& atom : item.m_vecAtom) EXPECT_EQ(&callBack, atom->m_pCallBack);
}

TEST(ItemAtoms, AnAtomThatCannotParseIsLeftOut) {
    tinyxml2::XMLDocument document;
    TraceItemAtoms item;
    // A file atom needs a path.
    ASSERT_TRUE(item.LoadAtoms(ParseNode(document,
        "<node name=\"n\"><atom type=\"file\"/><atom type=\"clipbrd\"/></node>")));
    // The load as a whole still succeeds: an atom of a known type that cannot parse is dropped
    // alone, while an unknown type fails the whole item, as BrokenNodesFail shows.
    ASSERT_EQ(1u, item.m_vecAtom.size());
    EXPECT_EQ(TRACE_CLIPBRD, item.m_vecAtom[0]->m_nType);
    EXPECT_TRUE(item.m_strExt.empty());
}

TEST(ItemAtoms, BrokenNodesFail) {
    // These are all well-formed XML to tinyxml2, so ParseNode succeeds and the refusal has to come
    // from LoadAtoms. Even the last row parses, since tinyxml2 does not check that attribute bytes
    // are valid UTF-8.
    const char* nodes[] = {
        "<node type=\"item\"><atom type=\"clipbrd\"/></node>",              // no name
        "<node name=\"\"><atom type=\"clipbrd\"/></node>",                  // empty name
        "<node name=\"n\"><atom/></node>",                                  // atom without type
        "<node name=\"n\"><atom type=\"\"/></node>",                        // empty type
        "<node name=\"n\"><atom type=\"Clipbrd\"/></node>",                 // type in capitals
        "<node name=\"n\"><atom type=\"clipbrd\" os=\"\xC3\x28\"/></node>",  // not UTF-8
    };
    for (const char* xml : nodes) {
        // A new document and item for each row keep one failed load from influencing the next.
        tinyxml2::XMLDocument document;
        TraceItemAtoms item;
        EXPECT_FALSE(item.LoadAtoms(ParseNode(document, xml))) << xml;
    }
}

TEST(ItemAtoms, AnItemWithoutAtomsLoads) {
    tinyxml2::XMLDocument document;
    TraceItemAtoms item;
    // The ext element is there but has no text, for which tinyxml2's GetText gives null. It must
    // end up as an empty string, just like a missing element.
    EXPECT_TRUE(item.LoadAtoms(ParseNode(document, "<node name=\"empty\"><ext></ext></node>")));
    EXPECT_TRUE(item.m_vecAtom.empty());
    EXPECT_TRUE(item.m_strExt.empty());
}
