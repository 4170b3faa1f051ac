// IniText.h: CIniText, an INI document read as the system's profile functions read it (lines
// split at line feeds, white space and ^Z trimmed, "[name]" headers, "key=value" entries, ";"
// comments), with the byte range of every line, so that a clean takes out exactly the lines of
// a key or a section and leaves every other byte as it was.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "TraceAtoms/DocumentText.h"

struct IniLine {
    enum Kind { kBlank, kComment, kHeader, kEntry };
    Kind kind = kBlank;
    size_t begin = 0;  // bytes of the line, its line break included
    size_t end = 0;
    std::wstring name;   // a header's section name, or an entry's key (trimmed)
    std::wstring value;  // an entry's text after "=" (trimmed)
    bool hasEquals = false;
};

class CIniText {
public:
    // What one of the profile functions' lists reads: too long for their 32767-character buffer.
    static const size_t kListChars = 32767;

    // FALSE when there is no memory for it; any bytes are a document.
    BOOL Parse(const std::string& bytes);

    const std::vector<IniLine>& Lines() const { return m_vecLine; }
    // The lines of the headers, in order.
    const std::vector<size_t>& Headers() const { return m_vecHeader; }
    // The headers whose name the profile functions list (not empty), in order.
    std::vector<size_t> NamedHeaders() const;
    // The first header of the name as the profile functions match it (in any case).
    size_t FirstOfName(const std::wstring& name) const;
    // The entries the profile functions read for the section at the header: its lines that are
    // neither blank nor comments nor without a key, up to the next header.
    std::vector<size_t> Entries(size_t header) const;

    // Whether a list of these texts overflows the profile functions' buffer.
    static bool IsTooLongForList(const std::vector<std::wstring>& texts);
    static bool IsSameName(const std::wstring& one, const std::wstring& other);

    // The bytes a removal of the entry takes out: its line.
    ByteRange EntryRange(size_t line) const;
    // The bytes a removal of the section takes out: its header and its lines, less the comment
    // lines (and what follows them) that lead into the next section.
    ByteRange SectionRange(size_t header) const;

private:
    size_t NextHeader(size_t line) const;

    std::vector<IniLine> m_vecLine;
    std::vector<size_t> m_vecHeader;
    size_t m_nBytes = 0;
};
