// SkipListSetTest.cpp: the skip-list text becomes a set of whole paths, one a line.
#include <gtest/gtest.h>

#include "TraceAtoms/TraceAtomFile.h"

namespace {

class CSkipListAtom : public CTraceAtomFile {
public:
    using CTraceAtomFile::ParseSkipList;
    using CTraceAtomFile::IsInSkipList;
    using CTraceAtomFile::m_setSkipList;
};

}  // namespace

TEST(SkipListSet, EveryLineIsOneWholePath) {
    const struct {
        const wchar_t* text;
        std::set<std::wstring> entries;
    } cases[] = {
        {L"", {}},
        {L"\r\n\r\n", {}},
        {L"C:\\a\\b.txt", {L"C:\\a\\b.txt"}},
        {L"C:\\a\\b.txt\r\nC:\\a\\c d.txt\r\n", {L"C:\\a\\b.txt", L"C:\\a\\c d.txt"}},
        {L"C:\\x\nC:\\y\r\rC:\\x\r\n", {L"C:\\x", L"C:\\y"}},
    };
    for (const auto& c : cases) {
        const auto parsed = CSkipListAtom::ParseSkipList(c.text);
        EXPECT_EQ(c.entries, std::set<std::wstring>(parsed.begin(), parsed.end()));
    }
    EXPECT_TRUE(CSkipListAtom::ParseSkipList(nullptr).empty());
}

TEST(SkipListSet, OnlyAWholeEntryIsSkipped) {
    CSkipListAtom atom;
    atom.m_setSkipList = CSkipListAtom::ParseSkipList(L"C:\\t\\a.txt\r\nC:\\t\\long.txt\r\n");
    EXPECT_TRUE(atom.IsInSkipList(L"C:\\t\\a.txt"));
    EXPECT_FALSE(atom.IsInSkipList(L"C:\\t\\a.tx"));     // a prefix of an entry
    EXPECT_FALSE(atom.IsInSkipList(L"C:\\t\\a.txt2"));   // an entry is a prefix of it
    EXPECT_FALSE(atom.IsInSkipList(L"t\\long.txt"));     // the end of an entry
    EXPECT_FALSE(atom.IsInSkipList(L"c:\\t\\a.txt"));    // compared as written
    EXPECT_FALSE(atom.IsInSkipList(L""));
}
