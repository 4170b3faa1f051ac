// TextListFile.h: the library's list files (the skip list "\tracelist.drt" among them): UTF-16LE
// text that starts with a byte-order mark and holds one entry per CRLF-terminated line.
// Appends and reads are serialised across processes by a named mutex derived from the file's
// full path, so concurrent writers never interleave within a line.
#pragma once

#include <windows.h>

#include <string>

#include "NamedMutex.h"

class CTextListFile {
public:
    // A name that stays inside the folder it is joined to: not empty, and without ".." or ":"
    // (no parent steps, no drive or stream). A leading backslash is optional.
    static bool IsSafeFileName(const wchar_t* fileName);
    // Writes folder + fileName into work (workChars including the terminator); the folder is
    // the product's text-file folder when inCommonDir is non-zero, else the install folder.
    // False when the name is unsafe, the folder unknown or the path does not fit.
    static bool ComposePath(wchar_t* work, DWORD workChars, const wchar_t* fileName,
                            BOOL inCommonDir);

    explicit CTextListFile(const std::wstring& path);
    CTextListFile(const CTextListFile&) = delete;
    CTextListFile& operator=(const CTextListFile&) = delete;

    // Appends text as one line, creating the folder and the file (with its mark) as needed.
    // False, with nothing written, when the file is a link to another one.
    bool Append(const wchar_t* text);
    // Removes every line equal to one of the lines of text, through one checked handle, under
    // the file's mutex; the other lines keep their order. True when none of them is left (a
    // missing file included); false, with the file as it was, for a link or a failed write.
    bool RemoveLines(const wchar_t* text);
    // Length of the stored text in characters, without the mark; 0 for a missing file. With out
    // and outChars given, copies at most outChars - 1 characters and a terminator.
    DWORD Read(wchar_t* out, DWORD outChars);

private:
    std::wstring MutexName() const;
    // The bytes that go before a new line: the mark for an empty file, a line break when the
    // last line is unterminated, a pad byte when a torn write left an odd size.
    bool LeadBytes(HANDLE file, std::string* bytes) const;

    std::wstring m_strPath;  // full path as composed
    CNamedMutex m_mutex;     // shared with every process that uses the same file
};
