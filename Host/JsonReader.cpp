// JsonReader.cpp: CJsonValue and its recursive-descent parser.
#include "JsonReader.h"

#include <cstdlib>
#include <cstring>

#include "HostOutput.h"

namespace {
const unsigned kMaxDepth = 64;  // plan files are three levels deep; more is not ours
}

class CJsonParser {
public:
    explicit CJsonParser(const std::string& text) : m_text(text) {}

    bool Document(CJsonValue* out) {
        if (!Value(out, 0)) return false;
        SkipSpace();
        return m_pos == m_text.size();
    }
    size_t Position() const { return m_pos; }

private:
    void SkipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    bool Eat(char c) {
        SkipSpace();
        if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
        ++m_pos;
        return true;
    }
    bool Word(const char* word) {
        const std::string w(word);
        if (m_text.compare(m_pos, w.size(), w) != 0) return false;
        m_pos += w.size();
        return true;
    }

    bool Value(CJsonValue* out, unsigned depth) {
        SkipSpace();
        if (m_pos >= m_text.size() || depth > kMaxDepth) return false;
        const char c = m_text[m_pos];
        if (c == '{') return Object(out, depth);
        if (c == '[') return Array(out, depth);
        if (c == '"') {
            out->m_kind = CJsonValue::kString;
            return String(&out->m_text);
        }
        if (c == 't' || c == 'f') {
            out->m_kind = CJsonValue::kBool;
            out->m_bool = c == 't';
            return Word(c == 't' ? "true" : "false");
        }
        if (c == 'n') return Word("null");
        return Number(out);
    }

    bool Number(CJsonValue* out) {
        const size_t start = m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '-') ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') ++m_pos;
        if (m_pos == start) return false;
        out->m_kind = CJsonValue::kNumber;
        const std::string digits = m_text.substr(start, m_pos - start);
        out->m_number = digits[0] == '-'
                            ? static_cast<unsigned long long>(strtoll(digits.c_str(), nullptr, 10))
                            : strtoull(digits.c_str(), nullptr, 10);
        return true;
    }

    bool Hex4(unsigned* unit) {
        if (m_pos + 4 > m_text.size()) return false;
        char digits[5] = {m_text[m_pos], m_text[m_pos + 1], m_text[m_pos + 2], m_text[m_pos + 3], 0};
        char* end = nullptr;
        *unit = static_cast<unsigned>(strtoul(digits, &end, 16));
        m_pos += 4;
        return end == digits + 4;
    }

    // A quoted string; escapes become UTF-16 units (a \u escape may be half a pair).
    bool String(std::wstring* out) {
        if (!Eat('"')) return false;
        std::string raw;
        std::wstring text;
        while (m_pos < m_text.size() && m_text[m_pos] != '"') {
            const char c = m_text[m_pos++];
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                raw.push_back(c);
                continue;
            }
            if (m_pos >= m_text.size()) return false;
            text += FromUtf8(raw);
            raw.clear();
            const char e = m_text[m_pos++];
            static const char kFrom[] = "\"\\/bfnrt";
            static const wchar_t kTo[] = L"\"\\/\b\f\n\r\t";
            const char* at = e ? strchr(kFrom, e) : nullptr;
            if (at) {
                text.push_back(kTo[at - kFrom]);
            } else if (e == 'u') {
                unsigned unit = 0;
                if (!Hex4(&unit)) return false;
                text.push_back(static_cast<wchar_t>(unit));
            } else {
                return false;
            }
        }
        if (m_pos >= m_text.size()) return false;
        ++m_pos;
        *out = text + FromUtf8(raw);
        return true;
    }

    bool Array(CJsonValue* out, unsigned depth) {
        Eat('[');
        out->m_kind = CJsonValue::kArray;
        if (Eat(']')) return true;
        do {
            out->m_items.emplace_back();
            if (!Value(&out->m_items.back(), depth + 1)) return false;
        } while (Eat(','));
        return Eat(']');
    }

    bool Object(CJsonValue* out, unsigned depth) {
        Eat('{');
        out->m_kind = CJsonValue::kObject;
        if (Eat('}')) return true;
        do {
            std::wstring name;
            SkipSpace();
            if (!String(&name) || !Eat(':')) return false;
            if (!Value(&out->m_members[name], depth + 1)) return false;
        } while (Eat(','));
        return Eat('}');
    }

    const std::string& m_text;
    size_t m_pos = 0;
};

bool CJsonValue::Parse(const std::string& utf8, CJsonValue* out, std::wstring* error) {
    CJsonParser parser(utf8);
    *out = CJsonValue();
    if (parser.Document(out)) return true;
    *error = L"not a JSON document (at byte " + std::to_wstring(parser.Position()) + L")";
    return false;
}

const CJsonValue& CJsonValue::operator[](const std::wstring& name) const {
    static const CJsonValue kNone;
    auto found = m_members.find(name);
    return found == m_members.end() ? kNone : found->second;
}
