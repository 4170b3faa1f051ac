// DocumentText.cpp: document encodings and byte-range edits (see DocumentText.h).
#include "TraceAtoms/DocumentText.h"

#include <algorithm>

namespace {

unsigned UnitAt(const std::string& bytes, size_t at, TextEncoding encoding) {
    const unsigned char first = static_cast<unsigned char>(bytes[at]);
    const unsigned char second = static_cast<unsigned char>(bytes[at + 1]);
    return encoding == TextEncoding::kUtf16LE ? first | (second << 8) : (first << 8) | second;
}

void AppendUtf8(unsigned code, std::string* out) {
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

}  // namespace

DocumentEncoding DetectEncoding(const std::string& bytes, bool withoutMarkHint) {
    DocumentEncoding found;
    auto startsWith = [&bytes](const char* mark, size_t count) {
        return bytes.size() >= count && bytes.compare(0, count, mark, count) == 0;
    };
    if (startsWith("\xEF\xBB\xBF", 3)) {
        found.encoding = TextEncoding::kUtf8;
        found.bomBytes = 3;
    } else if (startsWith("\xFF\xFE", 2)) {
        found.encoding = TextEncoding::kUtf16LE;
        found.bomBytes = 2;
    } else if (startsWith("\xFE\xFF", 2)) {
        found.encoding = TextEncoding::kUtf16BE;
        found.bomBytes = 2;
    } else if (withoutMarkHint && startsWith("<\0", 2)) {
        found.encoding = TextEncoding::kUtf16LE;
    } else if (withoutMarkHint && startsWith("\0<", 2)) {
        found.encoding = TextEncoding::kUtf16BE;
    }
    return found;
}

BOOL IsUtf8BeyondAscii(const char* bytes, size_t count) {
    bool beyond = false;
    for (size_t i = 0; i < count; ++i) {
        if (!(bytes[i] & 0x80)) continue;
        beyond = true;
        break;
    }
    if (!beyond || count > 0x7FFFFFFF) return FALSE;
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(count),
                                 nullptr, 0) > 0;
}

BOOL Utf16ToUtf8View(const std::string& bytes, const DocumentEncoding& encoding, Utf8View* view) {
    if (encoding.encoding != TextEncoding::kUtf16LE && encoding.encoding != TextEncoding::kUtf16BE)
        return FALSE;
    Utf8View made;
    made.text.reserve(bytes.size() / 2);
    made.origin.reserve(bytes.size() / 2 + 1);
    size_t at = encoding.bomBytes;
    while (at + 1 < bytes.size()) {
        const size_t start = at;
        unsigned code = UnitAt(bytes, at, encoding.encoding);
        at += 2;
        if (code >= 0xD800 && code < 0xDC00 && at + 1 < bytes.size()) {
            const unsigned low = UnitAt(bytes, at, encoding.encoding);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;  // a lone half
        const size_t before = made.text.size();
        AppendUtf8(code, &made.text);
        made.origin.insert(made.origin.end(), made.text.size() - before, start);
    }
    made.origin.push_back(at);  // an odd last byte is no character: it stays where it is
    *view = std::move(made);
    return TRUE;
}

std::wstring DecodeRange(const std::string& bytes, size_t begin, size_t end,
                         TextEncoding encoding, bool utf8) {
    std::wstring out;
    DecodeRangeInto(bytes, begin, end, encoding, utf8, &out);
    return out;
}

void DecodeRangeInto(const std::string& bytes, size_t begin, size_t end, TextEncoding encoding,
                     bool utf8, std::wstring* out) {
    out->clear();
    if (end > bytes.size()) end = bytes.size();
    if (end <= begin) return;
    if (encoding == TextEncoding::kUtf16LE || encoding == TextEncoding::kUtf16BE) {
        for (size_t at = begin; at + 2 <= end; at += 2)
            out->push_back(static_cast<wchar_t>(UnitAt(bytes, at, encoding)));
        return;
    }
    // No more characters than bytes come of them: one call.
    const UINT codePage = encoding == TextEncoding::kUtf8 || utf8 ? CP_UTF8 : CP_ACP;
    const int count = static_cast<int>(end - begin);
    out->resize(end - begin);
    const int chars = ::MultiByteToWideChar(codePage, 0, bytes.data() + begin, count, &(*out)[0],
                                            count);
    out->resize(chars > 0 ? static_cast<size_t>(chars) : 0);
}

std::string WithoutRanges(const std::string& bytes, std::vector<ByteRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(bytes.size());
    size_t kept = 0;  // bytes before this are copied or taken out
    for (const ByteRange& range : ranges) {
        const size_t begin = std::min(range.begin, bytes.size());
        const size_t end = std::min(range.end, bytes.size());
        if (end <= kept) continue;
        if (begin > kept) out.append(bytes, kept, begin - kept);
        kept = end;
    }
    out.append(bytes, kept, std::string::npos);
    return out;
}
