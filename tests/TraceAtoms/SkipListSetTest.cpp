// SkipListSetTest.cpp: the skip-list text becomes a set of whole paths, one a line.
#include <gtest/gtest.h>

#include "TraceAtoms/SkipListEntries.h"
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

// An entry is its path up to a tab, then when it was added; an older writer's has no date.
TEST(SkipListSet, EntriesCarryTheirDateAfterATab) {
    const long long added = 1800000000;  // 2027-01-15T08:00:00Z
    const std::wstring line = SkipListEntries::MakeLine(L"C:\\t\\a.txt", added);
    EXPECT_EQ(line, L"C:\\t\\a.txt\t2027-01-15T08:00:00Z");
    const auto entries = SkipListEntries::Parse((line + L"\r\nC:\\t\\old.txt\r\nC:\\t\\bad.txt\tyesterday\r\n").c_str());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, L"C:\\t\\a.txt");
    EXPECT_EQ(entries[0].added, added);
    EXPECT_EQ(entries[1].path, L"C:\\t\\old.txt");
    EXPECT_EQ(entries[1].added, 0);
    EXPECT_EQ(entries[2].path, L"C:\\t\\bad.txt");
    EXPECT_EQ(entries[2].added, 0);
    EXPECT_EQ(CSkipListAtom::ParseSkipList(line.c_str()).count(L"C:\\t\\a.txt"), 1u);
}

// Dropped: more than seven days old (an undated entry by the list's own write time), or gone.
TEST(SkipListSet, StaleIsOlderThanAWeekOrGone) {
    const long long now = 1800000000, day = 24 * 3600;
    static bool there = true;
    auto exists = [](const std::wstring&) { return there; };
    const struct {
        long long added, listWritten;
        bool fileThere, stale;
    } cases[] = {
        {now - 6 * day, 0, true, false}, {now - 8 * day, 0, true, true},
        {0, now - 8 * day, true, true},  {0, now - day, true, false},
        {0, 0, true, false},             {now, now, false, true},
    };
    for (const auto& c : cases) {
        SkipListEntries::Entry entry;
        entry.path = L"C:\\t\\a.txt";
        entry.added = c.added;
        there = c.fileThere;
        EXPECT_EQ(SkipListEntries::IsStale(entry, now, c.listWritten, exists), c.stale)
            << c.added << " " << c.listWritten << " " << c.fileThere;
    }
}
