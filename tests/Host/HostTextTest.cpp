// HostTextTest.cpp: the host's plain text helpers, checked directly: the wildcards of keep rules
// and item names.
#include <gtest/gtest.h>

#include "Wildcard.h"

TEST(Wildcard, MatchesWithoutRegardToCase) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* text;
        bool matches;
    };
    const Case cases[] = {
        {L"ie*", L"iecookies", true},       {L"ie*", L"IEcache", true},
        {L"ie*", L"tempfiles", false},      {L"*", L"", true},
        {L"?", L"", false},                 {L"a?c", L"abc", true},
        {L"*\\cookies\\*", L"C:\\Users\\x\\Cookies\\a.txt", true},
        {L"*.txt", L"a.txt.bak", false},    {L"*a*b*", L"xxaxxbxx", true},
        {L"*a*b", L"ab-ab-a", false},       {L"caf\x00c9*", L"caf\x00e9.tmp", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WyWildcard::Matches(c.pattern, c.text), c.matches)
            << WyWildcard::Fold(c.pattern).size() << " " << c.matches;
    EXPECT_TRUE(WyWildcard::HasWildcard(L"a?"));
    EXPECT_FALSE(WyWildcard::HasWildcard(L"plain"));
}
