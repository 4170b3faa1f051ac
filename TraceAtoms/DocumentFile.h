// DocumentFile.h: CDocumentFile, one document (INI, XML, a database) that the engine reads as
// itself: opened through one handle that follows no link at its end, judged through that handle
// (is it the file its path names, and is it where the scan saw it), read through it, and with
// its last-access time left as the user's programs last set it. Whoever reads or rewrites a
// document opens it here.
#pragma once

#include <windows.h>

#include <string>

// What tells one state of a document from another: a rewrite is only put in place while the
// document is still the very file, unchanged, that the rewrite was made from.
struct DocumentStamp {
    DWORD dwVolume = 0;
    ULONGLONG ullIndex = 0;     // the file's index on its volume
    ULONGLONG ullSize = 0;
    ULONGLONG ullLastWrite = 0;  // FILETIME as one number

    bool operator==(const DocumentStamp& other) const {
        return dwVolume == other.dwVolume && ullIndex == other.ullIndex &&
               ullSize == other.ullSize && ullLastWrite == other.ullLastWrite;
    }
    bool operator!=(const DocumentStamp& other) const { return !(*this == other); }
};

class CDocumentFile {
public:
    CDocumentFile();
    ~CDocumentFile();
    CDocumentFile(const CDocumentFile&) = delete;
    CDocumentFile& operator=(const CDocumentFile&) = delete;

    // Opens the document to read (any program may go on reading and writing it meanwhile).
    // FALSE with Error() set when it cannot be opened.
    BOOL Open(const std::wstring& path);
    BOOL IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_hFile; }
    // The Win32 error of the failed Open or read.
    DWORD Error() const { return m_dwError; }

    // Where the system places the open document, in the plain form; empty when it cannot say.
    const std::wstring& FinalPath() const { return m_strFinal; }
    // TRUE when the open document is the file path names, no link (nor a file a link at its
    // end leads to).
    BOOL IsItself() const;
    // TRUE when it is itself and the system still places it at place (a final path as a scan
    // recorded it).
    BOOL IsAt(const std::wstring& place) const;

    // The whole document, when it holds at most maxBytes; FALSE (bytes untouched) otherwise.
    BOOL ReadAll(std::string* bytes, ULONGLONG maxBytes);
    BOOL Stamp(DocumentStamp* stamp) const;
    // Its attributes and times as its basic information holds them.
    BOOL BasicInfo(FILE_BASIC_INFO* info) const;

    // Closes the handle; a last-access time that reading moved is put back first.
    void Close();

    // The stamp of a handle of any file opened with FILE_READ_ATTRIBUTES.
    static BOOL StampOf(HANDLE file, DocumentStamp* stamp);

private:
    HANDLE m_hFile;
    std::wstring m_strPath;
    std::wstring m_strFinal;
    DWORD m_dwError;
    BOOL m_bKeepsAccessTime;   // opened with the right to put the access time back
    LARGE_INTEGER m_lastAccess;  // as it was at the open
};
