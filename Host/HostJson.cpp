// HostJson.cpp: WyHostJson.
#include "HostJson.h"

#include <cstdio>

namespace WyHostJson {

namespace {

const char32_t kMark = 0xFDD0;         // a noncharacter: starts a private pair
const char32_t kLoneBase = 0xF0000;    // + (unit - 0xD800): the unpaired surrogate of a pair
const char32_t kLoneLast = kLoneBase + 0x7FF;
const char kMarkUtf8[] = "\xEF\xB7\x90";
const size_t kMarkBytes = 3;
const unsigned kMaxDepth = 64;  // our documents are four levels deep; more is not ours

bool IsHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

void AppendUtf8(char32_t code, std::string* out) {
    if (code < 0x80) {
        out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (code >> 6)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (code >> 12)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (code >> 18)));
        out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

void AppendLone(char32_t unit, std::string* out) {
    AppendUtf8(kMark, out);
    AppendUtf8(kLoneBase + (unit - 0xD800), out);
}

// The code point at text[*at], moving *at past it; U+FFFD for a malformed sequence.
char32_t NextCode(const std::string& text, size_t* at) {
    const unsigned char lead = static_cast<unsigned char>(text[(*at)++]);
    if (lead < 0x80) return lead;
    const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || *at + extra > text.size()) return 0xFFFD;
    char32_t code = lead & (0x3F >> extra);
    for (size_t i = 0; i < extra; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[*at]);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (next & 0x3F);
        ++*at;
    }
    return code;
}

void AppendWide(char32_t code, std::wstring* out) {
    if (code < 0x10000) {
        out->push_back(static_cast<wchar_t>(code));
        return;
    }
    code -= 0x10000;
    out->push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
    out->push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
}

// The unit of a "\uXXXX" escape at text[at], or false when there is none.
bool EscapeAt(const std::string& text, size_t at, char32_t* unit) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return false;
    char32_t value = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<char32_t>(digit);
    }
    *unit = value;
    return true;
}

// The parser's view of a document: escapes of unpaired surrogates, and U+FDD0 written raw or
// escaped, become the private pairs Utf8 makes. false with *error for a document nested too
// deep.
bool MarkLoneEscapes(const std::string& text, std::string* out, std::wstring* error) {
    out->reserve(text.size());
    bool inString = false;
    unsigned depth = 0;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (!inString) {
            if (c == '"') inString = true;
            if (c == '[' || c == '{') ++depth;
            if ((c == ']' || c == '}') && depth) --depth;
            if (depth > kMaxDepth) {
                *error = L"not a JSON document (nested too deep at byte " + std::to_wstring(i) + L")";
                return false;
            }
            out->push_back(c);
            ++i;
            continue;
        }
        char32_t unit = 0, low = 0;
        if (c == '"') {
            inString = false;
        } else if (text.compare(i, kMarkBytes, kMarkUtf8) == 0) {
            *out += kMarkUtf8;
            *out += kMarkUtf8;
            i += kMarkBytes;
            continue;
        } else if (EscapeAt(text, i, &unit)) {
            if (IsHigh(unit) && EscapeAt(text, i + 6, &low) && IsLow(low)) {
                out->append(text, i, 12);  // a pair: the parser's own
                i += 12;
            } else if (IsSurrogate(unit)) {
                AppendLone(unit, out);
                i += 6;
            } else if (unit == kMark) {
                *out += kMarkUtf8;
                *out += kMarkUtf8;
                i += 6;
            } else {
                out->append(text, i, 6);
                i += 6;
            }
            continue;
        } else if (c == '\\' && i + 1 < text.size()) {
            out->append(text, i, 2);  // an escaped quote does not end the string
            i += 2;
            continue;
        }
        out->push_back(c);
        ++i;
    }
    return true;
}

}  // namespace

std::string Utf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (IsHigh(unit) && i + 1 < text.size() && IsLow(text[i + 1])) {
            AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00), &out);
            ++i;
        } else if (IsSurrogate(unit)) {
            AppendLone(unit, &out);
        } else if (unit == kMark) {
            AppendUtf8(kMark, &out);
            AppendUtf8(kMark, &out);
        } else {
            AppendUtf8(unit, &out);
        }
    }
    return out;
}

std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t code = NextCode(utf8, &i);
        if (code == kMark && i < utf8.size()) {
            size_t after = i;
            const char32_t next = NextCode(utf8, &after);
            if (next == kMark || (next >= kLoneBase && next <= kLoneLast)) {
                out.push_back(static_cast<wchar_t>(next == kMark ? kMark : 0xD800 + (next - kLoneBase)));
                i = after;
                continue;
            }
        }
        AppendWide(code, &out);
    }
    return out;
}

const Value* Member(const Value& object, const std::string& name) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

std::string Dump(const Value& value) {
    // Our strings are well formed; replace only guards against a byte that is not.
    const std::string text = value.dump(-1, ' ', false, Value::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, kMarkBytes, kMarkUtf8) != 0) {
            out.push_back(text[i++]);
            continue;
        }
        size_t after = i + kMarkBytes;
        const char32_t next = after < text.size() ? NextCode(text, &after) : 0;
        if (next == kMark) {
            out += kMarkUtf8;
        } else if (next >= kLoneBase && next <= kLoneLast) {
            char escape[8];
            snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(0xD800 + (next - kLoneBase)));
            out += escape;
        } else {
            out += kMarkUtf8;  // not a pair of ours: as it was
            after = i + kMarkBytes;
        }
        i = after;
    }
    return out;
}

bool Parse(const std::string& utf8, Value* out, std::wstring* error) {
    std::string marked;
    if (!MarkLoneEscapes(utf8, &marked, error)) return false;
    try {
        *out = Value::parse(marked);
        return true;
    } catch (const Value::parse_error& failure) {
        *error = L"not a JSON document (at byte " + std::to_wstring(failure.byte) + L")";
    } catch (const std::exception&) {
        *error = L"not a JSON document";
    }
    return false;
}

}  // namespace WyHostJson
