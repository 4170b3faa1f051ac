// HostTextTest.cpp: the host's plain text helpers, checked directly: a plan's JSON read back
// exactly as it was written (the plan matches traces by these texts), and the wildcards of
// keep rules and item names.
#include <gtest/gtest.h>

#include "JsonReader.h"
#include "JsonWriter.h"
#include "Wildcard.h"

TEST(JsonReader, ReadsBackWhatTheWriterWrote) {
    const std::wstring texts[] = {
        L"", L"C:\\Temp\\a \"b\".txt", L"tab\there\nline\r\b\f", std::wstring(L"nul\0x", 5),
        L"\x00e9t\x00e9 \x20ac", L"\xd83d\xde00", L"a\xd800z", L"\xdc00", L"/ \\u0041",
    };
    for (const std::wstring& text : texts) {
        CJsonWriter json;
        json.BeginObject().Key(L"k").String(text).Key(L"n").Number(18446744073709551615ull);
        json.Key(L"a").BeginArray().Int(-1).Bool(true).EndArray().EndObject();
        CJsonValue value;
        std::wstring error;
        ASSERT_TRUE(CJsonValue::Parse(json.Text(), &value, &error)) << json.Text();
        EXPECT_EQ(value[L"k"].Text(), text) << json.Text();
        EXPECT_EQ(value[L"n"].Number(), 18446744073709551615ull);
        ASSERT_EQ(value[L"a"].Items().size(), 2u);
        EXPECT_TRUE(value[L"a"].Items()[1].Bool());
        EXPECT_FALSE(value[L"missing"].IsString());
    }
}

TEST(JsonReader, RefusesWhatIsNotOneDocument) {
    for (const char* text : {"", "{", "{\"a\":}", "{\"a\":1,}", "[1 2]", "\"open", "{} {}",
                             "\"bad \\x escape\"", "\"raw\ncontrol\"", "tru", "{\"a\" 1}"}) {
        CJsonValue value;
        std::wstring error;
        EXPECT_FALSE(CJsonValue::Parse(text, &value, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string deep(100, '[');
    CJsonValue value;
    std::wstring error;
    EXPECT_FALSE(CJsonValue::Parse(deep + std::string(100, ']'), &value, &error));
}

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
