// DocumentFile.cpp: CDocumentFile (see DocumentFile.h).
#include "TraceAtoms/DocumentFile.h"

#include "FinalPath.h"

namespace {

const DWORD kReadAccess = GENERIC_READ | FILE_READ_ATTRIBUTES;
// Beside reading: putting the access time back, and reading the security a rewrite keeps.
const DWORD kKeepAccess = FILE_WRITE_ATTRIBUTES | READ_CONTROL;
const DWORD kReadChunk = 1u << 20;

ULONGLONG Join(DWORD high, DWORD low) { return (static_cast<ULONGLONG>(high) << 32) | low; }

}  // namespace

CDocumentFile::CDocumentFile()
    : m_hFile(INVALID_HANDLE_VALUE), m_dwError(ERROR_SUCCESS), m_bKeepsAccessTime(FALSE) {
    m_lastAccess.QuadPart = 0;
}

CDocumentFile::~CDocumentFile() { Close(); }

BOOL CDocumentFile::Open(const std::wstring& path) {
    Close();
    m_hFile = WyFinalPath::OpenNoFollow(path, kReadAccess | kKeepAccess, OPEN_EXISTING);
    m_bKeepsAccessTime = m_hFile != INVALID_HANDLE_VALUE;
    if (!m_bKeepsAccessTime && ::GetLastError() == ERROR_ACCESS_DENIED)
        m_hFile = WyFinalPath::OpenNoFollow(path, kReadAccess, OPEN_EXISTING);
    if (m_hFile == INVALID_HANDLE_VALUE) {
        m_dwError = ::GetLastError();
        return FALSE;
    }
    m_dwError = ERROR_SUCCESS;
    m_strPath = path;
    FILE_BASIC_INFO info = {};
    if (m_bKeepsAccessTime && BasicInfo(&info)) {
        m_lastAccess = info.LastAccessTime;
        // Windows then leaves the access time alone for whatever this handle reads; Wine does
        // not, which Close mends.
        FILETIME keep = {0xFFFFFFFF, 0xFFFFFFFF};
        ::SetFileTime(m_hFile, nullptr, &keep, nullptr);
    } else {
        m_bKeepsAccessTime = FALSE;
    }
    m_strFinal = WyFinalPath::Of(m_hFile);
    return TRUE;
}

BOOL CDocumentFile::IsItself() const {
    return IsOpen() && WyFinalPath::FileIsItself(m_hFile, m_strPath);
}

BOOL CDocumentFile::IsAt(const std::wstring& place) const {
    return !place.empty() && !m_strFinal.empty() && WyFinalPath::IsSame(m_strFinal, place) &&
           IsItself();
}

BOOL CDocumentFile::ReadAll(std::string* bytes, ULONGLONG maxBytes) {
    LARGE_INTEGER size = {};
    if (!IsOpen() || !::GetFileSizeEx(m_hFile, &size)) {
        m_dwError = IsOpen() ? ::GetLastError() : ERROR_INVALID_HANDLE;
        return FALSE;
    }
    if (static_cast<ULONGLONG>(size.QuadPart) > maxBytes) {
        m_dwError = ERROR_FILE_TOO_LARGE;
        return FALSE;
    }
    std::string read(static_cast<size_t>(size.QuadPart), '\0');
    LARGE_INTEGER start = {};
    if (!::SetFilePointerEx(m_hFile, start, nullptr, FILE_BEGIN)) {
        m_dwError = ::GetLastError();
        return FALSE;
    }
    size_t done = 0;
    while (done < read.size()) {
        const size_t left = read.size() - done;
        const DWORD ask = left < kReadChunk ? static_cast<DWORD>(left) : kReadChunk;
        DWORD got = 0;
        if (!::ReadFile(m_hFile, &read[done], ask, &got, nullptr)) {
            m_dwError = ::GetLastError();
            return FALSE;
        }
        if (got == 0) break;  // shorter than it was a moment ago
        done += got;
    }
    read.resize(done);
    bytes->swap(read);
    return TRUE;
}

BOOL CDocumentFile::StampOf(HANDLE file, DocumentStamp* stamp) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!stamp || !::GetFileInformationByHandle(file, &info)) return FALSE;
    stamp->dwVolume = info.dwVolumeSerialNumber;
    stamp->ullIndex = Join(info.nFileIndexHigh, info.nFileIndexLow);
    stamp->ullSize = Join(info.nFileSizeHigh, info.nFileSizeLow);
    stamp->ullLastWrite = Join(info.ftLastWriteTime.dwHighDateTime,
                               info.ftLastWriteTime.dwLowDateTime);
    return TRUE;
}

BOOL CDocumentFile::Stamp(DocumentStamp* stamp) const {
    return IsOpen() && StampOf(m_hFile, stamp);
}

BOOL CDocumentFile::BasicInfo(FILE_BASIC_INFO* info) const {
    return IsOpen() && ::GetFileInformationByHandleEx(m_hFile, FileBasicInfo, info, sizeof(*info));
}

void CDocumentFile::Close() {
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    FILE_BASIC_INFO now = {};
    if (m_bKeepsAccessTime && BasicInfo(&now) &&
        now.LastAccessTime.QuadPart != m_lastAccess.QuadPart) {
        FILE_BASIC_INFO back = {};  // zero times and attributes are left as they are
        back.LastAccessTime = m_lastAccess;
        ::SetFileInformationByHandle(m_hFile, FileBasicInfo, &back, sizeof(back));
    }
    ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_strFinal.clear();
    m_strPath.clear();
    m_bKeepsAccessTime = FALSE;
    m_lastAccess.QuadPart = 0;
}
