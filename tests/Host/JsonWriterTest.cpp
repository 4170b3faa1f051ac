// JsonWriterTest.cpp: the host's JSON strings: escapes, UTF-16 to UTF-8, unpaired surrogates.
#include <gtest/gtest.h>

#include "JsonWriter.h"

TEST(JsonWriter, QuotesUtf16AsUtf8) {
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
    };
    for (const Case& c : cases) EXPECT_EQ(CJsonWriter::Quote(c.in), c.out);
}

TEST(JsonWriter, SeparatesMembersAndElements) {
    CJsonWriter json;
    json.BeginObject();
    json.Key(L"a").Number(18446744073709551615ull);
    json.Key(L"b").BeginArray().Int(-1).Bool(true).String(L"x").BeginObject().EndObject().EndArray();
    json.Key(L"c").BeginObject().Key(L"d").Bool(false).EndObject();
    json.EndObject();
    EXPECT_EQ(json.Text(), "{\"a\":18446744073709551615,\"b\":[-1,true,\"x\",{}],\"c\":{\"d\":false}}");
}
