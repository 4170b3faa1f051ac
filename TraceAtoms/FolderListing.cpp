// FolderListing.cpp: CFolderListing.
#include "TraceAtoms/FolderListing.h"

#include "FinalPath.h"

namespace {

// Entries of a folder a call gives back at most: a few dozen, so that a deep walk, which holds
// one listing a level, stays small.
const size_t kBufferBytes = 16 * 1024;
const DWORD kListAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

}  // namespace

BOOL CFolderListing::Open(const std::wstring& path) {
    m_dir.reset(::CreateFileW(path.c_str(), kListAccess, WyFinalPath::kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!m_dir) return FALSE;
    m_strPlace = WyFinalPath::Of(m_dir.get());
    if (m_strPlace.empty()) return FALSE;
    m_vecBuffer.assign(kBufferBytes / sizeof(LONGLONG), 0);
    return TRUE;
}

BOOL CFolderListing::Fill() {
    if (m_bEnded || !m_dir) return FALSE;
    const FILE_INFO_BY_HANDLE_CLASS kind =
        m_bStarted ? FileIdBothDirectoryInfo : FileIdBothDirectoryRestartInfo;
    m_bStarted = true;
    const DWORD bytes = static_cast<DWORD>(m_vecBuffer.size() * sizeof(LONGLONG));
    if (!::GetFileInformationByHandleEx(m_dir.get(), kind, m_vecBuffer.data(), bytes)) {
        m_bEnded = true;  // ERROR_NO_MORE_FILES, or a folder that cannot be read further
        return FALSE;
    }
    m_nNext = 0;
    m_bBuffered = true;
    return TRUE;
}

BOOL CFolderListing::Next(Entry* entry) {
    if (!m_bBuffered && !Fill()) return FALSE;
    const char* bytes = reinterpret_cast<const char*>(m_vecBuffer.data());
    const FILE_ID_BOTH_DIR_INFO* info =
        reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + m_nNext);
    entry->name = info->FileName;
    entry->nameChars = info->FileNameLength / sizeof(wchar_t);
    entry->attributes = info->FileAttributes;
    entry->size = static_cast<unsigned long long>(info->EndOfFile.QuadPart);
    entry->lastWrite.dwLowDateTime = info->LastWriteTime.LowPart;
    entry->lastWrite.dwHighDateTime = static_cast<DWORD>(info->LastWriteTime.HighPart);
    entry->lastAccess.dwLowDateTime = info->LastAccessTime.LowPart;
    entry->lastAccess.dwHighDateTime = static_cast<DWORD>(info->LastAccessTime.HighPart);
    entry->fileIndex = static_cast<unsigned long long>(info->FileId.QuadPart);
    if (info->NextEntryOffset)
        m_nNext += info->NextEntryOffset;
    else
        m_bBuffered = false;
    return TRUE;
}
