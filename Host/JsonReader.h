// JsonReader.h: CJsonValue, a JSON document read back from UTF-8 text (the host's own plan
// files). Strings come out as UTF-16; numbers as unsigned 64-bit counts or signed integers.
#pragma once

#include <map>
#include <string>
#include <vector>

class CJsonValue {
public:
    enum Kind { kNull, kBool, kNumber, kString, kArray, kObject };

    // Parses a whole document; false (with *error naming the offset) on malformed text.
    static bool Parse(const std::string& utf8, CJsonValue* out, std::wstring* error);

    bool IsObject() const { return m_kind == kObject; }
    bool IsArray() const { return m_kind == kArray; }
    bool IsString() const { return m_kind == kString; }
    bool IsNumber() const { return m_kind == kNumber; }

    const std::wstring& Text() const { return m_text; }
    unsigned long long Number() const { return m_number; }
    bool Bool() const { return m_bool; }
    const std::vector<CJsonValue>& Items() const { return m_items; }
    const std::map<std::wstring, CJsonValue>& Members() const { return m_members; }
    // The member of that name, or a null value.
    const CJsonValue& operator[](const std::wstring& name) const;

private:
    friend class CJsonParser;
    Kind m_kind = kNull;
    bool m_bool = false;
    unsigned long long m_number = 0;
    std::wstring m_text;
    std::vector<CJsonValue> m_items;
    std::map<std::wstring, CJsonValue> m_members;
};
