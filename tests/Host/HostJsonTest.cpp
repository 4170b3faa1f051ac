// HostJsonTest.cpp: the host's JSON text: escapes, UTF-16 to UTF-8, unpaired surrogates (which
// a Windows name may hold) written as escapes and read back as themselves, the members in the
// order written, and documents refused whole.
#include <gtest/gtest.h>

#include "HostJson.h"

using WyHostJson::Value;

TEST(HostJson, QuotesUtf16AsUtf8) {
    struct Case {
        std::wstring in;
        std::string out;
    };
    const Case cases[] = {
        {L"", "\"\""},
        {L"C:\\Temp\\a \"b\".txt", "\"C:\\\\Temp\\\\a \\\"b\\\".txt\""},
        {L"tab\there\nline\r\b\f", "\"tab\\there\\nline\\r\\b\\f\""},
        {std::wstring(L"nul\0x", 5) + L"\x1f", "\"nul\\u0000x\\u001f\""},
        {L"/ is fine", "\"/ is fine\""},
        {L"\x00e9t\x00e9", "\"\xc3\xa9t\xc3\xa9\""},              // two-byte forms
        {L"\x20ac \x4e2d", "\"\xe2\x82\xac \xe4\xb8\xad\""},       // three-byte forms
        {L"\xd83d\xde00", "\"\xf0\x9f\x98\x80\""},                 // a pair: one four-byte form
        {L"a\xd800z", "\"a\\ud800z\""},                             // lone high surrogate
        {L"\xdc00", "\"\\udc00\""},                                 // lone low surrogate
        {L"\xd800\xd83d\xde00", "\"\\ud800\xf0\x9f\x98\x80\""},    // lone, then a pair
        // The code points that stand for a lone surrogate inside, when the text has them itself.
        {L"\xfdd0\xdb80\xdc00", "\"\xef\xb7\x90\xf3\xb0\x80\x80\""},
    };
    for (const Case& c : cases) EXPECT_EQ(WyHostJson::Dump(Value(c.in)), c.out);
}

TEST(HostJson, KeepsTheOrderOfMembersAndSeparatesThem) {
    Value json;
    json["z"] = 18446744073709551615ull;
    json["b"] = Value::array({-1, true, L"x", Value::object()});
    json[WyHostJson::Utf8(L"caf\x00e9")]["d"] = false;
    EXPECT_EQ(WyHostJson::Dump(json),
              "{\"z\":18446744073709551615,\"b\":[-1,true,\"x\",{}],\"caf\xc3\xa9\":{\"d\":false}}");
}

TEST(HostJson, ReadsBackWhatItWrote) {
    const std::wstring texts[] = {
        L"", L"C:\\Temp\\a \"b\".txt", L"tab\there\nline\r\b\f", std::wstring(L"nul\0x", 5),
        L"\x00e9t\x00e9 \x20ac", L"\xd83d\xde00", L"a\xd800z", L"\xdc00", L"/ \\u0041",
        L"\xfdd0", L"\xfdd0\xdb80\xdc00", L"\xdbff\xd800\\\"\xdc00",
    };
    for (const std::wstring& text : texts) {
        Value json;
        json[WyHostJson::Utf8(text)] = text;
        json["n"] = 18446744073709551615ull;
        json["a"] = Value::array({-1, true});
        const std::string written = WyHostJson::Dump(json);
        Value read;
        std::wstring error;
        ASSERT_TRUE(WyHostJson::Parse(written, &read, &error)) << written;
        const Value* member = WyHostJson::Member(read, WyHostJson::Utf8(text));
        ASSERT_TRUE(member && member->is_string()) << written;
        EXPECT_EQ(member->get<std::wstring>(), text) << written;
        EXPECT_EQ(WyHostJson::Wide(read.begin().key()), text) << written;
        EXPECT_EQ(read["n"].get<unsigned long long>(), 18446744073709551615ull);
        ASSERT_EQ(read["a"].size(), 2u);
        EXPECT_TRUE(read["a"][1].get<bool>());
        EXPECT_EQ(WyHostJson::Member(read, "missing"), nullptr);
    }
    // Escapes written by others: upper-case digits, and U+FDD0 escaped or raw.
    const struct {
        const char* text;
        std::wstring value;
    } others[] = {{"\"\\uD800\\uDC00\\uDBFF\"", L"\xd800\xdc00\xdbff"},
                  {"\"\\ufdd0\xef\xb7\x90\"", L"\xfdd0\xfdd0"},
                  {"\xef\xbb\xbf\"after a mark\"", L"after a mark"}};
    for (const auto& other : others) {
        Value read;
        std::wstring error;
        ASSERT_TRUE(WyHostJson::Parse(other.text, &read, &error)) << other.text;
        EXPECT_EQ(read.get<std::wstring>(), other.value) << other.text;
    }
}

TEST(HostJson, RefusesWhatIsNotOneDocument) {
    for (const char* text : {"", "{", "{\"a\":}", "{\"a\":1,}", "[1 2]", "\"open", "{} {}",
                             "\"bad \\x escape\"", "\"raw\ncontrol\"", "tru", "{\"a\" 1}",
                             "\"\\ud80\"", "\"\xed\xa0\x80\""}) {
        Value value;
        std::wstring error;
        EXPECT_FALSE(WyHostJson::Parse(text, &value, &error)) << text;
        EXPECT_EQ(error.rfind(L"not a JSON document", 0), 0u) << text;
    }
    std::string deep(100, '[');
    Value value;
    std::wstring error;
    EXPECT_FALSE(WyHostJson::Parse(deep + std::string(100, ']'), &value, &error));
    EXPECT_TRUE(WyHostJson::Parse(std::string(60, '[') + std::string(60, ']'), &value, &error));
}
