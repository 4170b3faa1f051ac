// ReplaceCopy.cpp: CReplaceCopy (see ReplaceCopy.h).
#include "TraceAtoms/ReplaceCopy.h"

#include <cwchar>

#include "FinalPath.h"
#include "UniqueHandle.h"

CReplaceCopy::CReplaceCopy(const std::wstring& original, const std::wstring& expectedFinal)
    : m_strOriginal(original), m_strExpectedFinal(expectedFinal) {}

CReplaceCopy::~CReplaceCopy() {
    if (!m_strCopy.empty()) WyFinalPath::DeleteFileItself(m_strCopy);
}

BOOL CReplaceCopy::IsOriginalItself() const {
    UniqueFile file(WyFinalPath::OpenNoFollow(m_strOriginal, FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    if (!file || m_strExpectedFinal.empty() || WyFinalPath::IsLinkOrUnknown(file.get()))
        return FALSE;
    return WyFinalPath::IsSame(WyFinalPath::Of(file.get()), m_strExpectedFinal);
}

void CReplaceCopy::ChooseName() {
    static volatile LONG counter = 0;
    wchar_t tag[64];
    swprintf(tag, 64, L".%lu-%ld.wytmp", GetCurrentProcessId(), InterlockedIncrement(&counter));
    m_strCopy = m_strOriginal + tag;
}

BOOL CReplaceCopy::CopyOriginal() {
    if (!IsOriginalItself()) return FALSE;
    ChooseName();
    if (CopyFileW(m_strOriginal.c_str(), m_strCopy.c_str(), TRUE)) return TRUE;
    m_strCopy.clear();  // never remove a file that was there before
    return FALSE;
}

BOOL CReplaceCopy::WriteNew(const std::string& bytes) {
    if (!IsOriginalItself()) return FALSE;
    ChooseName();
    UniqueFile file(CreateFileW(m_strCopy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        m_strCopy.clear();
        return FALSE;
    }
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
           written == bytes.size() && FlushFileBuffers(file.get());
}

BOOL CReplaceCopy::Commit() {
    if (m_strCopy.empty() || !IsOriginalItself()) return FALSE;
    // A backup name of our own: without one the system makes a temporary file of its own
    // choosing beside the original, which a failed replace can leave behind.
    const std::wstring backup = m_strCopy + L".bak";
    const BOOL replaced = ReplaceFileW(m_strOriginal.c_str(), m_strCopy.c_str(), backup.c_str(),
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (replaced) m_strCopy.clear();  // it is the original now
    if (GetFileAttributesW(m_strOriginal.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // The original was moved aside but the copy not moved in: put the original back.
        MoveFileW(backup.c_str(), m_strOriginal.c_str());
    } else {
        // Through a checked handle: should the backup name be a link, what it leads to stays.
        WyFinalPath::DeleteFileItself(backup);
    }
    return replaced;
}
