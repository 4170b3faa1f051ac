// ReplaceCopy.h: CReplaceCopy, a safe rewrite of one document. Writing a file in place
// truncates it first, so a crash midway loses it; instead the new text goes to a copy beside the
// document, which Commit renames over it. Until then the copy is marked for deletion, so that it
// disappears with the process whatever ends it; a copy that is not committed is never anything
// else. The copy takes the document's attributes (read-only included), creation time and, when
// the document has security of its own, its access list.
//
// Every step is made at the document's place as the scan saw it, and checked there: the copy is
// put in place only while the document is still the very file, unchanged, that the new text was
// made from, at that place and no link. A copy whose process ended between the moment its mark
// was cleared and the rename is left under its own name, which RemoveLeftovers knows.
#pragma once

#include <windows.h>

#include <string>

#include "TraceAtoms/DocumentFile.h"

class CReplaceCopy {
public:
    // place: the document's final path as the scan saw it.
    explicit CReplaceCopy(const std::wstring& place);
    ~CReplaceCopy();
    CReplaceCopy(const CReplaceCopy&) = delete;
    CReplaceCopy& operator=(const CReplaceCopy&) = delete;

    // A new copy beside the document holding bytes, made like the open document (its
    // attributes and security are taken at Commit). FALSE leaves nothing behind.
    BOOL Write(const std::string& bytes, const CDocumentFile& like);
    // The copy takes the document's place while the document at place is still the one the
    // stamp describes. The document must no longer be open here (a rename does not replace an
    // open file under Wine). FALSE leaves the document as it was and the copy to disappear.
    BOOL Commit(const DocumentStamp& expected);
    // Why Write or Commit failed: a Win32 error, kDocumentChanged when the document moved or
    // changed since it was read.
    DWORD Error() const { return m_dwError; }
    static const DWORD kDocumentChanged = ERROR_FILE_INVALID;
    const std::wstring& CopyPath() const { return m_strCopy; }

    // TRUE when name is one of this class's copies of the document named document (its name
    // alone): "<document>.<process id>-<number>.wytmp", and the ".bak" a replace of older
    // builds made beside it; *pid is the process that made it.
    static BOOL IsCopyName(const std::wstring& document, const std::wstring& name, DWORD* pid);
    // TRUE when name is a copy of some document.
    static BOOL IsAnyCopyName(const std::wstring& name);
    // Deletes the copies of the document at place that a process that has ended left behind,
    // each through a checked handle (never through a link); returns how many went.
    static size_t RemoveLeftovers(const std::wstring& place);

private:
    // TRUE when the copy is the file its name beside the document names.
    BOOL IsCopyInPlace() const;
    BOOL TakeAttributesOf(const DocumentStamp& expected);
    BOOL RenameOver();
    BOOL RenameOverReadOnly();
    BOOL SetAttributes(HANDLE file, DWORD attributes, const LARGE_INTEGER* created);
    void Discard();

    std::wstring m_strPlace;
    std::wstring m_strCopy;   // empty while there is no copy
    HANDLE m_hCopy;           // open from Write until Commit or destruction
    DWORD m_dwError;
    FILE_BASIC_INFO m_like;   // the document's attributes and times, read by Write
    PSECURITY_DESCRIPTOR m_pSecurity;  // the document's access list, when it has one of its own
    PACL m_pDacl;                      // within m_pSecurity
};
