// ReplaceCopy.cpp: CReplaceCopy (see ReplaceCopy.h).
#include "TraceAtoms/ReplaceCopy.h"

#include <aclapi.h>

#include <cwchar>
#include <vector>

#include "FinalPath.h"
#include "UniqueHandle.h"

namespace {

using WyFinalPath::IsSame;

const wchar_t kCopyEnd[] = L".wytmp";
const wchar_t kOldBackupEnd[] = L".bak";
const DWORD kWriteChunk = 1u << 20;
const size_t kLongPathChars = 260;
const DWORD kCopyAccess = GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES |
                          READ_CONTROL | WRITE_DAC;

// The form a path of 260 or more characters needs for the file calls.
std::wstring LongForm(const std::wstring& path) {
    if (path.size() < kLongPathChars || path.compare(0, 4, L"\\\\?\\") == 0) return path;
    if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

// The system's own form of a path, which a rename by handle takes on every system.
std::wstring NtForm(const std::wstring& path) {
    const std::wstring plain = WyFinalPath::PlainForm(path);
    if (plain.compare(0, 2, L"\\\\") == 0) return L"\\??\\UNC\\" + plain.substr(2);
    return L"\\??\\" + plain;
}

size_t NameStartOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? 0 : slash + 1;
}

BOOL SetDisposition(HANDLE file, BOOL remove) {
    FILE_DISPOSITION_INFO disposition = {static_cast<BOOLEAN>(remove ? TRUE : FALSE)};
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof(disposition));
}

BOOL AllDigits(const std::wstring& text, size_t begin, size_t end) {
    if (begin >= end) return FALSE;
    for (size_t i = begin; i < end; ++i)
        if (text[i] < L'0' || text[i] > L'9') return FALSE;
    return TRUE;
}

// A process that may still be writing the copy it named: this one, or any that still runs.
BOOL MayStillRun(DWORD pid) {
    if (pid == ::GetCurrentProcessId()) return TRUE;
    UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    DWORD code = 0;
    return !::GetExitCodeProcess(process.get(), &code) || code == STILL_ACTIVE;
}

}  // namespace

CReplaceCopy::CReplaceCopy(const std::wstring& place)
    : m_strPlace(WyFinalPath::PlainForm(place)),
      m_hCopy(INVALID_HANDLE_VALUE),
      m_dwError(ERROR_SUCCESS),
      m_like(),
      m_pSecurity(nullptr),
      m_pDacl(nullptr) {}

CReplaceCopy::~CReplaceCopy() {
    Discard();
    if (m_pSecurity) ::LocalFree(m_pSecurity);
}

void CReplaceCopy::Discard() {
    if (m_hCopy != INVALID_HANDLE_VALUE) ::CloseHandle(m_hCopy);  // marked: it goes with it
    m_hCopy = INVALID_HANDLE_VALUE;
    m_strCopy.clear();
}

BOOL CReplaceCopy::Write(const std::string& bytes, const CDocumentFile& like) {
    Discard();
    if (m_pSecurity) ::LocalFree(m_pSecurity);
    m_pSecurity = nullptr;
    m_pDacl = nullptr;
    if (m_strPlace.empty() || !like.BasicInfo(&m_like)) {
        m_dwError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    // Only an access list of the document's own is carried over: one it inherits, the copy
    // inherits from the same folder.
    PSECURITY_DESCRIPTOR security = nullptr;
    PACL dacl = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (::GetSecurityInfo(like.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                          &dacl, nullptr, &security) == ERROR_SUCCESS &&
        ::GetSecurityDescriptorControl(security, &control, &revision) && dacl &&
        (control & SE_DACL_PROTECTED)) {
        m_pSecurity = security;
        m_pDacl = dacl;
    } else if (security) {
        ::LocalFree(security);
    }

    static volatile LONG counter = 0;
    wchar_t tag[64];
    swprintf(tag, 64, L".%lu-%ld%ls", GetCurrentProcessId(), InterlockedIncrement(&counter),
             kCopyEnd);
    const std::wstring copy = m_strPlace + tag;
    // A new name only: whatever is already there (a link included) refuses it.
    m_hCopy = ::CreateFileW(LongForm(copy).c_str(), kCopyAccess, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (m_hCopy == INVALID_HANDLE_VALUE) {
        m_dwError = ::GetLastError();
        return FALSE;
    }
    m_strCopy = copy;
    if (!SetDisposition(m_hCopy, TRUE)) {
        // It could not be made to disappear with us: it goes now, still empty.
        m_dwError = ::GetLastError();
        ::CloseHandle(m_hCopy);
        m_hCopy = INVALID_HANDLE_VALUE;
        WyFinalPath::DeleteFileItself(LongForm(copy));
        m_strCopy.clear();
        return FALSE;
    }
    // Made where the document is, not in a folder a link put in the way meanwhile; nothing is
    // written to it before that is known.
    if (!IsCopyInPlace()) {
        m_dwError = kDocumentChanged;
        Discard();
        return FALSE;
    }
    for (size_t done = 0; done < bytes.size();) {
        const size_t left = bytes.size() - done;
        const DWORD chunk = left < kWriteChunk ? static_cast<DWORD>(left) : kWriteChunk;
        DWORD written = 0;
        if (!::WriteFile(m_hCopy, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            m_dwError = ::GetLastError();
            Discard();
            return FALSE;
        }
        done += written;
    }
    if (!::FlushFileBuffers(m_hCopy)) {
        m_dwError = ::GetLastError();
        Discard();
        return FALSE;
    }
    return TRUE;
}

BOOL CReplaceCopy::IsCopyInPlace() const {
    // Asked twice, each a resolution of its own: the copy's own final path, and the very file
    // (by its index) that its name beside the document leads to now. Under Wine a name is
    // resolved again at every step, so that one answer taken while a folder is being swapped
    // may be stale; the rename, which takes the copy by that name, follows only both.
    if (!IsSame(WyFinalPath::Of(m_hCopy), m_strCopy)) return FALSE;
    UniqueFile named(WyFinalPath::OpenNoFollow(LongForm(m_strCopy), FILE_READ_ATTRIBUTES,
                                               OPEN_EXISTING));
    DocumentStamp mine, there;
    return named && !WyFinalPath::IsLinkOrUnknown(named.get()) &&
           IsSame(WyFinalPath::Of(named.get()), m_strCopy) &&
           CDocumentFile::StampOf(m_hCopy, &mine) && CDocumentFile::StampOf(named.get(), &there) &&
           mine.dwVolume == there.dwVolume && mine.ullIndex == there.ullIndex;
}

BOOL CReplaceCopy::SetAttributes(HANDLE file, DWORD attributes, const LARGE_INTEGER* created) {
    FILE_BASIC_INFO info = {};  // zero times are left as they are
    if (created) info.CreationTime = *created;
    info.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof(info));
}

BOOL CReplaceCopy::TakeAttributesOf(const DocumentStamp& expected) {
    // The document itself, through a handle of its own: still at its place, no link, and the
    // very file, unchanged, that the copy was made from.
    UniqueFile document(WyFinalPath::OpenNoFollow(LongForm(m_strPlace), FILE_READ_ATTRIBUTES,
                                                  OPEN_EXISTING));
    DocumentStamp now;
    if (!document || !WyFinalPath::FileIsItself(document.get(), m_strPlace) ||
        !IsSame(WyFinalPath::Of(document.get()), m_strPlace) ||
        !CDocumentFile::StampOf(document.get(), &now) || now != expected) {
        const bool inUse = !document && ::GetLastError() == ERROR_SHARING_VIOLATION;
        m_dwError = inUse ? ERROR_SHARING_VIOLATION : kDocumentChanged;
        return FALSE;
    }
    document.Close();  // a rename does not replace an open file under Wine
    if (m_pDacl) {
        const SECURITY_INFORMATION what =
            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
        ::SetSecurityInfo(m_hCopy, SE_FILE_OBJECT, what, nullptr, nullptr, m_pDacl, nullptr);
    }
    return TRUE;
}

BOOL CReplaceCopy::RenameOver() {
    const std::wstring target = NtForm(m_strPlace);
    const size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + nameBytes, 0);
    FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    memcpy(rename->FileName, target.c_str(), nameBytes);
    if (::SetFileInformationByHandle(m_hCopy, FileRenameInfo, rename,
                                     static_cast<DWORD>(buffer.size())))
        return TRUE;
    m_dwError = ::GetLastError();
    return FALSE;
}

BOOL CReplaceCopy::RenameOverReadOnly() {
    // Windows replaces no read-only file: its attribute goes for the rename and, should the
    // rename fail, comes back. The copy carries it over.
    UniqueFile document(WyFinalPath::OpenNoFollow(LongForm(m_strPlace),
                                                  FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                                  OPEN_EXISTING));
    if (!document || !WyFinalPath::FileIsItself(document.get(), m_strPlace) ||
        !IsSame(WyFinalPath::Of(document.get()), m_strPlace) ||
        !SetAttributes(document.get(), m_like.FileAttributes & ~FILE_ATTRIBUTE_READONLY, nullptr))
        return FALSE;
    document.Close();
    if (RenameOver()) return TRUE;
    const DWORD error = m_dwError;
    UniqueFile again(WyFinalPath::OpenNoFollow(LongForm(m_strPlace),
                                               FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                               OPEN_EXISTING));
    if (again && WyFinalPath::FileIsItself(again.get(), m_strPlace))
        SetAttributes(again.get(), m_like.FileAttributes, nullptr);
    m_dwError = error;
    return FALSE;
}

BOOL CReplaceCopy::Commit(const DocumentStamp& expected) {
    if (m_hCopy == INVALID_HANDLE_VALUE) {
        m_dwError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    if (!TakeAttributesOf(expected)) return FALSE;
    if (!IsCopyInPlace()) {
        m_dwError = kDocumentChanged;
        return FALSE;
    }
    // From here until the rename the copy would outlive a crash: RemoveLeftovers knows it.
    if (!SetDisposition(m_hCopy, FALSE)) {
        m_dwError = ::GetLastError();
        return FALSE;
    }
    const BOOL readOnly = (m_like.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    BOOL renamed = SetAttributes(m_hCopy, m_like.FileAttributes, &m_like.CreationTime) &&
                   RenameOver();
    if (!renamed && readOnly && m_dwError == ERROR_ACCESS_DENIED) renamed = RenameOverReadOnly();
    if (renamed) {
        ::CloseHandle(m_hCopy);
        m_hCopy = INVALID_HANDLE_VALUE;
        m_strCopy.clear();
        return TRUE;
    }
    // Back to a copy that goes with its handle: a read-only one could not be marked.
    const DWORD error = m_dwError;
    SetAttributes(m_hCopy, FILE_ATTRIBUTE_NORMAL, nullptr);
    SetDisposition(m_hCopy, TRUE);
    m_dwError = error;
    return FALSE;
}

BOOL CReplaceCopy::IsCopyName(const std::wstring& document, const std::wstring& name,
                              DWORD* pid) {
    std::wstring rest = name;
    const size_t backup = wcslen(kOldBackupEnd);
    if (rest.size() > backup && rest.compare(rest.size() - backup, backup, kOldBackupEnd) == 0)
        rest.resize(rest.size() - backup);
    const size_t end = wcslen(kCopyEnd);
    if (document.empty() || rest.size() <= document.size() + 1 + end ||
        rest.compare(0, document.size(), document) != 0 || rest[document.size()] != L'.' ||
        rest.compare(rest.size() - end, end, kCopyEnd) != 0)
        return FALSE;
    const size_t first = document.size() + 1;
    const size_t last = rest.size() - end;
    const size_t dash = rest.find(L'-', first);
    if (dash == std::wstring::npos || dash >= last || !AllDigits(rest, first, dash) ||
        !AllDigits(rest, dash + 1, last) || dash - first > 10)
        return FALSE;
    if (pid) *pid = static_cast<DWORD>(wcstoul(rest.c_str() + first, nullptr, 10));
    return TRUE;
}

BOOL CReplaceCopy::IsAnyCopyName(const std::wstring& name) {
    for (size_t dot = name.find(L'.'); dot != std::wstring::npos; dot = name.find(L'.', dot + 1))
        if (IsCopyName(name.substr(0, dot), name, nullptr)) return TRUE;
    return FALSE;
}

size_t CReplaceCopy::RemoveLeftovers(const std::wstring& place) {
    const std::wstring plain = WyFinalPath::PlainForm(place);
    const size_t nameStart = NameStartOf(plain);
    if (nameStart == 0 || nameStart >= plain.size()) return 0;
    const std::wstring document = plain.substr(nameStart);
    const std::wstring folder = plain.substr(0, nameStart);  // with its "\"
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileExW(LongForm(plain + L".*" + kCopyEnd + L"*").c_str(),
                                       FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (!find) return 0;
    size_t removed = 0;
    do {
        DWORD pid = 0;
        if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (!IsCopyName(document, data.cFileName, &pid) || MayStillRun(pid)) continue;
        // Through a checked handle: a link under such a name leaves what it leads to alone.
        if (WyFinalPath::DeleteFileItself(LongForm(folder + data.cFileName))) ++removed;
    } while (::FindNextFileW(find.get(), &data));
    return removed;
}
