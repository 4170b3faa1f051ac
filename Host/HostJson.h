// HostJson.h: the host's JSON documents (plans, the last scan, --json) as nlohmann's ordered
// values, whose members keep the order they were written in. Text is UTF-16 on the host's side:
// a std::wstring goes in and comes out as a JSON string. Windows names may hold an unpaired
// surrogate, which UTF-8 cannot carry; it is written as its \u escape and read back as itself,
// so that a plan names such a file exactly.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace WyHostJson {

typedef nlohmann::ordered_json Value;

// text as the UTF-8 that a Value holds: an unpaired surrogate becomes a private pair of code
// points (U+FDD0 and one of U+F0000..U+F07FF) that Dump writes as the escape, and U+FDD0 itself
// is doubled. Use it for keys; values take a std::wstring as it is.
std::string Utf8(const std::wstring& text);
// The inverse of Utf8.
std::wstring Wide(const std::string& utf8);
// The string member name of object, or nullptr when object is no object or lacks it.
const Value* Member(const Value& object, const std::string& name);
// The compact document text (no blanks), UTF-8, unpaired surrogates as \u escapes.
std::string Dump(const Value& value);
// One whole document; false with *error ("not a JSON document (at byte N)") otherwise. A
// UTF-8 byte-order mark before it is passed over.
bool Parse(const std::string& utf8, Value* out, std::wstring* error);

}  // namespace WyHostJson

NLOHMANN_JSON_NAMESPACE_BEGIN

// Wide text of every form is a JSON string, never an array of its code units.
template <>
struct adl_serializer<std::wstring> {
    template <typename BasicJsonType>
    static void to_json(BasicJsonType& json, const std::wstring& text) {
        json = WyHostJson::Utf8(text);
    }
    template <typename BasicJsonType>
    static void from_json(const BasicJsonType& json, std::wstring& text) {
        text = WyHostJson::Wide(json.template get_ref<const std::string&>());
    }
};
template <std::size_t N>
struct adl_serializer<wchar_t[N]> {
    template <typename BasicJsonType>
    static void to_json(BasicJsonType& json, const wchar_t (&text)[N]) {
        json = WyHostJson::Utf8(text);
    }
};
template <>
struct adl_serializer<const wchar_t*> {
    template <typename BasicJsonType>
    static void to_json(BasicJsonType& json, const wchar_t* text) {
        json = WyHostJson::Utf8(text ? text : L"");
    }
};

NLOHMANN_JSON_NAMESPACE_END
