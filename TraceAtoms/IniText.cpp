// IniText.cpp: CIniText (see IniText.h).
#include "TraceAtoms/IniText.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <new>

namespace {

bool IsProfileSpace(wchar_t c) { return std::iswspace(c) || c == 0x1A; }

// The text between begin and end without the white space the profile functions trim.
void Trim(const wchar_t* text, size_t* begin, size_t* end) {
    while (*begin < *end && IsProfileSpace(text[*begin])) ++*begin;
    while (*end > *begin && IsProfileSpace(text[*end - 1])) --*end;
}

// Where the next unit c stands from at (npos when none); units of width 1 or 2 bytes.
size_t FindUnit(const std::string& bytes, size_t at, char c, TextEncoding encoding) {
    if (encoding == TextEncoding::kUtf16LE || encoding == TextEncoding::kUtf16BE) {
        const size_t low = encoding == TextEncoding::kUtf16LE ? 0 : 1;
        for (size_t i = at; i + 1 < bytes.size(); i += 2) {
            if (bytes[i + low] == c && bytes[i + 1 - low] == '\0') return i;
        }
        return std::string::npos;
    }
    const void* found = memchr(bytes.data() + at, c, bytes.size() - at);
    return found ? static_cast<const char*>(found) - bytes.data() : std::string::npos;
}

void Classify(const std::wstring& text, IniLine* line) {
    const wchar_t* chars = text.c_str();
    size_t begin = 0, end = text.size();
    Trim(chars, &begin, &end);
    if (begin == end) {
        line->kind = IniLine::kBlank;
        return;
    }
    if (chars[begin] == L'[') {
        size_t close = end;
        while (close > begin && chars[close - 1] != L']') --close;
        if (close > begin + 1) {  // as written: the profile trims nothing inside
            line->kind = IniLine::kHeader;
            line->name.assign(chars + begin + 1, close - begin - 2);
            return;
        }
    }
    size_t equals = begin;
    while (equals < end && chars[equals] != L'=') ++equals;
    line->hasEquals = equals < end;
    size_t nameEnd = line->hasEquals ? equals : end;
    size_t nameBegin = begin;
    Trim(chars, &nameBegin, &nameEnd);
    line->name.assign(chars + nameBegin, nameEnd - nameBegin);
    if (line->hasEquals) {
        size_t valueBegin = equals + 1, valueEnd = end;
        Trim(chars, &valueBegin, &valueEnd);
        line->value.assign(chars + valueBegin, valueEnd - valueBegin);
    }
    line->kind = !line->name.empty() && line->name[0] == L';' ? IniLine::kComment : IniLine::kEntry;
}

}  // namespace

BOOL CIniText::Parse(const std::string& bytes) {
    try {
        m_vecLine.clear();
        m_vecHeader.clear();
        m_nBytes = bytes.size();
        const DocumentEncoding found = DetectEncoding(bytes, false);
        const bool wide = found.encoding == TextEncoding::kUtf16LE ||
                          found.encoding == TextEncoding::kUtf16BE;
        // The profile functions read a file without a mark in the ANSI code page; one that is
        // UTF-8 beyond ASCII is shown as its writer meant it. Only whole lines are taken out,
        // whichever it is.
        const bool utf8 = found.encoding == TextEncoding::kBytes &&
                          IsUtf8BeyondAscii(bytes.data(), bytes.size());
        const size_t unit = wide ? 2 : 1;
        std::wstring text;  // each line in turn
        m_vecLine.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
        for (size_t at = found.bomBytes; at < bytes.size();) {
            // A line ends at a line feed, or where none follows, at a carriage return.
            size_t stop = FindUnit(bytes, at, '\n', found.encoding);
            if (stop == std::string::npos) stop = FindUnit(bytes, at, '\r', found.encoding);
            const size_t next = stop == std::string::npos ? bytes.size() : stop + unit;
            IniLine line;
            line.begin = at;
            line.end = next;
            DecodeRangeInto(bytes, at, stop == std::string::npos ? bytes.size() : stop,
                            found.encoding, utf8, &text);
            Classify(text, &line);
            if (line.kind == IniLine::kHeader) m_vecHeader.push_back(m_vecLine.size());
            m_vecLine.push_back(std::move(line));
            at = next;
        }
        return TRUE;
    } catch (const std::bad_alloc&) {
        m_vecLine.clear();
        m_vecHeader.clear();
        return FALSE;
    }
}

std::vector<size_t> CIniText::NamedHeaders() const {
    std::vector<size_t> named;
    for (size_t header : m_vecHeader)
        if (!m_vecLine[header].name.empty()) named.push_back(header);
    return named;
}

size_t CIniText::FirstOfName(const std::wstring& name) const {
    for (size_t header : m_vecHeader)
        if (IsSameName(m_vecLine[header].name, name)) return header;
    return m_vecLine.size();
}

size_t CIniText::NextHeader(size_t line) const {
    for (size_t i = line + 1; i < m_vecLine.size(); ++i)
        if (m_vecLine[i].kind == IniLine::kHeader) return i;
    return m_vecLine.size();
}

std::vector<size_t> CIniText::Entries(size_t header) const {
    std::vector<size_t> entries;
    const size_t next = NextHeader(header);
    for (size_t i = header + 1; i < next; ++i)
        if (m_vecLine[i].kind == IniLine::kEntry && !m_vecLine[i].name.empty())
            entries.push_back(i);
    return entries;
}

bool CIniText::IsTooLongForList(const std::vector<std::wstring>& texts) {
    size_t total = 0;  // each text and its terminator
    for (const std::wstring& text : texts) total += text.size() + 1;
    return total >= kListChars - 1;
}

bool CIniText::IsSameName(const std::wstring& one, const std::wstring& other) {
    return ::CompareStringOrdinal(one.c_str(), static_cast<int>(one.size()), other.c_str(),
                                  static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

ByteRange CIniText::EntryRange(size_t line) const {
    return ByteRange{m_vecLine[line].begin, m_vecLine[line].end};
}

ByteRange CIniText::SectionRange(size_t header) const {
    const size_t next = NextHeader(header);
    size_t lastEntry = header;
    for (size_t i = header + 1; i < next; ++i)
        if (m_vecLine[i].kind == IniLine::kEntry) lastEntry = i;
    size_t end = next;
    for (size_t i = lastEntry + 1; i < next; ++i) {
        if (m_vecLine[i].kind == IniLine::kComment) {
            end = i;
            break;
        }
    }
    return ByteRange{m_vecLine[header].begin,
                     end < m_vecLine.size() ? m_vecLine[end].begin : m_nBytes};
}
