// ReplaceCopy.h: CReplaceCopy, a safe rewrite of one document. Writing a file in place
// truncates it first, so a crash midway loses it; instead the edit goes to a copy in the same
// folder, and Commit puts the copy in the original's place with ReplaceFileW, which keeps the
// original's attributes and security. A copy that is not committed is removed, leaving the
// original as it was. An original that is a link (the system places it elsewhere than expected)
// is never copied, replaced or removed: the file it leads to is not the rule's to rewrite.
#pragma once

#include <windows.h>

#include <string>

class CReplaceCopy {
public:
    // expectedFinal: where the system must place the original when it is no link.
    CReplaceCopy(const std::wstring& original, const std::wstring& expectedFinal);
    ~CReplaceCopy();
    CReplaceCopy(const CReplaceCopy&) = delete;
    CReplaceCopy& operator=(const CReplaceCopy&) = delete;

    // A copy of the original's bytes under a fresh name beside it; FALSE for a link.
    BOOL CopyOriginal();
    // A new file under a fresh name beside the original, holding bytes; FALSE for a link.
    BOOL WriteNew(const std::string& bytes);
    const std::wstring& CopyPath() const { return m_strCopy; }
    // The copy takes the original's place; FALSE leaves the original untouched.
    BOOL Commit();

private:
    void ChooseName();
    // TRUE when the original opened without following a link is placed where expected.
    BOOL IsOriginalItself() const;

    std::wstring m_strOriginal;
    std::wstring m_strExpectedFinal;
    std::wstring m_strCopy;  // empty while there is no copy
};
