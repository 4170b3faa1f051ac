// JsonWriter.h: CJsonWriter, a small writer of one JSON document as UTF-8 text. Strings come in
// as UTF-16; an unpaired surrogate is kept as its \u escape rather than lost.
#pragma once

#include <string>
#include <vector>

class CJsonWriter {
public:
    CJsonWriter& BeginObject();
    CJsonWriter& EndObject();
    CJsonWriter& BeginArray();
    CJsonWriter& EndArray();
    CJsonWriter& Key(const std::wstring& name);
    CJsonWriter& String(const std::wstring& value);
    CJsonWriter& Number(unsigned long long value);
    CJsonWriter& Int(long long value);
    CJsonWriter& Bool(bool value);

    const std::string& Text() const { return m_text; }

    // value as a quoted JSON string, UTF-8.
    static std::string Quote(const std::wstring& value);

private:
    void BeforeValue();

    std::string m_text;
    std::vector<bool> m_vecFirst;  // per open container: nothing written in it yet
    bool m_bAfterKey = false;      // the next value belongs to a key just written
};
