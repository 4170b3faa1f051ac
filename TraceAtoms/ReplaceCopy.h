// ReplaceCopy.h: CReplaceCopy, a safe rewrite of one document. Writing a file in place
// truncates it first, so a crash midway loses it; instead the edit goes to a copy in the same
// folder, and Commit puts the copy in the original's place with ReplaceFileW, which keeps the
// original's attributes and security. A copy that is not committed is removed, leaving the
// original as it was.
#pragma once

#include <windows.h>

#include <string>

class CReplaceCopy {
public:
    explicit CReplaceCopy(const std::wstring& original);
    ~CReplaceCopy();
    CReplaceCopy(const CReplaceCopy&) = delete;
    CReplaceCopy& operator=(const CReplaceCopy&) = delete;

    // A copy of the original's bytes under a fresh name beside it.
    BOOL CopyOriginal();
    // A new file under a fresh name beside the original, holding bytes.
    BOOL WriteNew(const std::string& bytes);
    const std::wstring& CopyPath() const { return m_strCopy; }
    // The copy takes the original's place; FALSE leaves the original untouched.
    BOOL Commit();

private:
    void ChooseName();

    std::wstring m_strOriginal;
    std::wstring m_strCopy;  // empty while there is no copy
};
