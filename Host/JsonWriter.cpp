// JsonWriter.cpp: CJsonWriter.
#include "JsonWriter.h"

#include <cstdio>

namespace {

void AppendUtf8(unsigned long codePoint, std::string* out) {
    if (codePoint < 0x80) {
        out->push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out->push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

void AppendEscape(unsigned unit, std::string* out) {
    char escape[8];
    snprintf(escape, sizeof(escape), "\\u%04x", unit);
    *out += escape;
}

bool IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string CJsonWriter::Quote(const std::wstring& value) {
    static const struct { wchar_t c; const char* text; } kShort[] = {
        {L'"', "\\\""}, {L'\\', "\\\\"}, {L'\b', "\\b"}, {L'\f', "\\f"},
        {L'\n', "\\n"}, {L'\r', "\\r"},  {L'\t', "\\t"},
    };
    std::string out = "\"";
    for (size_t i = 0; i < value.size(); ++i) {
        const wchar_t c = value[i];
        const char* shortForm = nullptr;
        for (const auto& entry : kShort)
            if (entry.c == c) shortForm = entry.text;
        if (shortForm) {
            out += shortForm;
        } else if (c < 0x20) {
            AppendEscape(c, &out);
        } else if (IsHigh(c) && i + 1 < value.size() && IsLow(value[i + 1])) {
            AppendUtf8(0x10000 + ((static_cast<unsigned long>(c) - 0xD800) << 10) +
                           (value[i + 1] - 0xDC00),
                       &out);
            ++i;
        } else if (IsHigh(c) || IsLow(c)) {
            AppendEscape(c, &out);
        } else {
            AppendUtf8(c, &out);
        }
    }
    out += "\"";
    return out;
}

void CJsonWriter::BeforeValue() {
    if (m_bAfterKey) {
        m_bAfterKey = false;
        return;
    }
    if (!m_vecFirst.empty()) {
        if (!m_vecFirst.back()) m_text += ",";
        m_vecFirst.back() = false;
    }
}

CJsonWriter& CJsonWriter::BeginObject() {
    BeforeValue();
    m_text += "{";
    m_vecFirst.push_back(true);
    return *this;
}

CJsonWriter& CJsonWriter::EndObject() {
    m_vecFirst.pop_back();
    m_text += "}";
    return *this;
}

CJsonWriter& CJsonWriter::BeginArray() {
    BeforeValue();
    m_text += "[";
    m_vecFirst.push_back(true);
    return *this;
}

CJsonWriter& CJsonWriter::EndArray() {
    m_vecFirst.pop_back();
    m_text += "]";
    return *this;
}

CJsonWriter& CJsonWriter::Key(const std::wstring& name) {
    BeforeValue();
    m_text += Quote(name) + ":";
    m_bAfterKey = true;
    return *this;
}

CJsonWriter& CJsonWriter::String(const std::wstring& value) {
    BeforeValue();
    m_text += Quote(value);
    return *this;
}

CJsonWriter& CJsonWriter::Number(unsigned long long value) {
    BeforeValue();
    m_text += std::to_string(value);
    return *this;
}

CJsonWriter& CJsonWriter::Int(long long value) {
    BeforeValue();
    m_text += std::to_string(value);
    return *this;
}

CJsonWriter& CJsonWriter::Bool(bool value) {
    BeforeValue();
    m_text += value ? "true" : "false";
    return *this;
}
