// DocumentText.h: the text encodings of the documents the engine edits (INI, XML), told from
// their first bytes, and the conversions the edits need. An edit never re-encodes a document: it
// finds byte ranges and takes them out, so every other byte, the encoding and the byte-order mark
// stay as they were.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

enum class TextEncoding {
    kBytes,    // one or more bytes a character: the ANSI code page or UTF-8, without a mark
    kUtf8,     // UTF-8 with its byte-order mark
    kUtf16LE,  // with or without its mark
    kUtf16BE,
};

struct DocumentEncoding {
    TextEncoding encoding = TextEncoding::kBytes;
    size_t bomBytes = 0;  // bytes of the byte-order mark at the start
};

// The encoding as the mark gives it; withoutMarkHint: also tell UTF-16 without a mark from the
// first character being "<" (an XML document).
DocumentEncoding DetectEncoding(const std::string& bytes, bool withoutMarkHint);

// TRUE when the bytes are valid UTF-8 and hold at least one character beyond ASCII.
BOOL IsUtf8BeyondAscii(const char* bytes, size_t count);

// A UTF-16 document as UTF-8, with, for each byte of the UTF-8 text and for its end, the offset
// of the document byte it came from. Text holds no mark.
struct Utf8View {
    std::string text;
    std::vector<size_t> origin;  // text.size() + 1 entries
};
BOOL Utf16ToUtf8View(const std::string& bytes, const DocumentEncoding& encoding, Utf8View* view);

// Bytes [begin, end) of the document decoded to UTF-16 (for kBytes: UTF-8 when utf8, else the
// ANSI code page).
std::wstring DecodeRange(const std::string& bytes, size_t begin, size_t end,
                         TextEncoding encoding, bool utf8);
// The same into *out, whose memory is reused.
void DecodeRangeInto(const std::string& bytes, size_t begin, size_t end, TextEncoding encoding,
                     bool utf8, std::wstring* out);

// A byte range of a document that an edit takes out.
struct ByteRange {
    size_t begin;
    size_t end;
};
// The document without the ranges (which may overlap and come in any order).
std::string WithoutRanges(const std::string& bytes, std::vector<ByteRange> ranges);
