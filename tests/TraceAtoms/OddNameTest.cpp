// OddNameTest.cpp: files with names Windows cannot use, made from the Unix side as other
// programs make them. A name that opens in its "\\?\" form is removed as the listing gave it,
// never its neighbour whose name the plain form would be; one that no call can open is shown as
// left in place, never selected, removed, counted or recorded as removed, however often it is
// cleaned.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FileAtomFixture.h"
#include "support/UnixShell.h"

namespace {

using namespace WyTest;

struct OddName {
    const char* utf8;
    bool removable;  // opens in the "\\?\" form
};
const OddName kOddNames[] = {
    {"notes.", true}, {"trail ", true}, {"dots..", true}, {"x. .", true}, {"a:b", true},
    {"com1", true},   {"a\"b", false},  {"a*b", false},   {"a<b", false}, {"a>b", false},
    {"a?b", false},   {"a|b", false},   {"a\\b", false},  {"new\nline", false},
};

class OddNameTest : public FileAtomTest {
protected:
    void SetUp() override {
        FileAtomTest::SetUp();
        std::string script;
        for (const OddName& name : kOddNames)
            script += "printf data > " + ShellQuote(Unix() + "/" + name.utf8) + " || exit 1\n";
        int status = -1;
        ASSERT_TRUE(RunUnixShell(script, &status) && status == 0);
        Make(L"notes", "the neighbour");
    }
    void TearDown() override {
        int status = -1;  // what Windows cannot delete, the Unix side can
        RunUnixShell("rm -rf " + ShellQuote(Unix()), &status);
    }
    std::string Unix() const { return UnixPathOf(Root()); }
    // The names in the folder, as the Unix side sees them.
    std::set<std::string> Present() {
        const std::wstring list = m_listed / L"names";
        int status = -1;
        const std::string find = "find " + ShellQuote(Unix()) + " -maxdepth 1 -type f";
        EXPECT_TRUE(RunUnixShell(find + " -printf '%f\\0' > " + ShellQuote(UnixPathOf(list)),
                                 &status) &&
                    status == 0);
        std::string bytes;
        ReadFileBytes(list, &bytes);
        std::set<std::string> names;
        for (size_t start = 0; start < bytes.size();) {
            const size_t end = bytes.find('\0', start);
            names.insert(bytes.substr(start, end - start));
            start = end + 1;
        }
        return names;
    }
    // By its path: a "\\" in a Unix name is taken for a folder's end by "filename".
    CTraceDataPtr Find(TestFileAtom& atom, const char* name) {
        for (const CTraceDataPtr& trace : atom.m_vecTrace)
            if (trace->m_mapString[L"filepath"] == m_dir / FromUtf8(name)) return trace;
        return CTraceDataPtr();
    }

    TempDir m_listed{L"listed"};
    RecordingHistory m_history;
};

TEST_F(OddNameTest, WhatOpensAsListedGoesTheRestIsShownAsLeftInPlace) {
    PrivateSkipList skipList;
    ASSERT_TRUE(skipList.usable());
    TestFileAtom atom;
    ASSERT_EQ(ScanRelative(atom, Attr("path", Root())).size(), 15u);
    const CTraceDataPtr neighbour = Find(atom, "notes");
    ASSERT_TRUE(neighbour);
    neighbour->m_bCheck = FALSE;  // the user keeps it
    size_t unremovable = 0;
    for (const OddName& name : kOddNames) {
        const CTraceDataPtr trace = Find(atom, name.utf8);
        ASSERT_TRUE(trace) << name.utf8;
        EXPECT_EQ(trace->m_mapString[L"leftreason"], name.removable ? L"" : L"badname")
            << name.utf8;
        EXPECT_EQ(trace->m_bCheck, name.removable ? TRUE : FALSE) << name.utf8;
        unremovable += name.removable ? 0 : 1;
    }

    for (int clean = 0; clean < 2; ++clean) {
        SCOPED_TRACE(clean);
        const LONG recorded = m_history.records;
        ASSERT_TRUE(atom.Clean(Totals(atom)));
        // The unremovable files still count as there, beside the kept one.
        EXPECT_EQ(m_callBack.LastTotals().at(L"filecount"), unremovable + 1);
        EXPECT_EQ(m_history.records - recorded, clean ? 0 : 6);
        const std::set<std::string> present = Present();
        EXPECT_EQ(present.count("notes"), 1u);
        for (const OddName& name : kOddNames) {
            EXPECT_EQ(present.count(name.utf8), name.removable ? 0u : 1u) << name.utf8;
            const CTraceDataPtr trace = Find(atom, name.utf8);
            if (!trace) continue;  // a removed one is not offered again
            EXPECT_EQ(trace->m_bCleaned, name.removable ? TRUE : FALSE) << name.utf8;
        }
        EXPECT_EQ(ReadSkipList().find(ToUtf8(Root())), std::string::npos);
        // A later scan shows the unremovable ones again, still as left in place; selecting them
        // all the same changes nothing.
        ASSERT_EQ(ScanRelative(atom, Attr("path", Root())).size(), unremovable + 1);
        for (const CTraceDataPtr& trace : atom.m_vecTrace) trace->m_bCheck = TRUE;
        Find(atom, "notes")->m_bCheck = FALSE;
    }
}

}  // namespace
