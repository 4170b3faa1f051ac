// FinalPath.h: telling a file from a link to another one. A link (a Windows reparse point or a
// Unix symbolic link, which Wine lists as a plain file) places the file it leads to elsewhere
// than its own name; the system's final path of an open handle says where. Whoever rewrites,
// truncates or deletes a file by name opens it here, checks the handle, and then acts through
// that same handle, so that nothing reached through a link is touched.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <string>
#include <vector>

namespace WyFinalPath {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A path as listings show it: without the "\\?\" form ("\\?\UNC\" gives "\\") and without a
// trailing "\".
inline std::wstring PlainForm(const std::wstring& path) {
    std::wstring plain = path;
    if (plain.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        plain = L"\\\\" + plain.substr(8);
    } else if (plain.compare(0, 4, L"\\\\?\\") == 0) {
        plain = plain.substr(4);
    }
    while (!plain.empty() && plain.back() == L'\\') plain.pop_back();
    return plain;
}

// A full path in the "\\?\" form ("\\?\UNC\" for a share), which the system takes as it stands:
// no length limit, and a name with a trailing dot or space is that name, not its neighbour
// without them. A path already in that form is returned as it is.
inline std::wstring ExtendedForm(const std::wstring& path) {
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
    if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

inline bool IsSame(const std::wstring& one, const std::wstring& other) {
    return ::CompareStringOrdinal(one.c_str(), static_cast<int>(one.size()), other.c_str(),
                                  static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

// The kernel's name of an open file when it has the DOS form "\??\C:\..." (as under Wine), in
// the plain form; empty otherwise.
inline std::wstring DosKernelNameOf(HANDLE file) {
    typedef LONG(NTAPI * QueryObjectFn)(HANDLE, ULONG, void*, ULONG, ULONG*);
    const ULONG kObjectNameInformation = 1;
    const ULONG kLongestPathChars = 32768;
    const QueryObjectFn query = reinterpret_cast<QueryObjectFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    if (!query) return std::wstring();
    std::vector<wchar_t> buffer(sizeof(UNICODE_STRING) / sizeof(wchar_t) + kLongestPathChars);
    ULONG needed = 0;
    const ULONG bytes = static_cast<ULONG>(buffer.size() * sizeof(wchar_t));
    if (query(file, kObjectNameInformation, buffer.data(), bytes, &needed) != 0) {
        return std::wstring();
    }
    const UNICODE_STRING* name = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    const std::wstring text(name->Buffer, name->Length / sizeof(wchar_t));
    if (text.compare(0, 4, L"\\??\\") != 0) return std::wstring();  // a device's name
    return PlainForm(L"\\\\?\\" + text.substr(4));
}

// Where the system places an open file or folder, in the plain form; empty when it cannot say.
inline std::wstring Of(HANDLE file) {
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    for (const DWORD size : {DWORD(MAX_PATH + 1), DWORD(32768)}) {
        std::wstring path(size, L'\0');
        const DWORD chars = ::GetFinalPathNameByHandleW(file, &path[0], size, flags);
        if (chars > 0 && chars < size) return PlainForm(path.substr(0, chars));
        if (chars == 0 && ::GetLastError() != ERROR_MORE_DATA) return std::wstring();
    }
    // Wine's GetFinalPathNameByHandleW takes no name longer than MAX_PATH, whatever the buffer.
    return DosKernelNameOf(file);
}

// Opens the named entry itself: a Windows link at the end of the path is not followed (Wine
// follows a Unix one all the same, which FileIsItself then finds).
inline HANDLE OpenNoFollow(const std::wstring& path, DWORD access, DWORD disposition,
                           DWORD share = kShareAll) {
    return ::CreateFileW(path.c_str(), access, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Where the system must place a file of that path that is no link: its folder as the system
// places it (the folder itself may be reached through a link), and its own name. Empty when
// the folder cannot be opened.
inline std::wstring ExpectedOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 >= path.size()) return std::wstring();
    const std::wstring folder = path.substr(0, slash + 1);  // "C:\" rather than "C:"
    HANDLE handle = ::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::wstring();
    const std::wstring final = Of(handle);
    ::CloseHandle(handle);
    return final.empty() ? final : final + L"\\" + path.substr(slash + 1);
}

// TRUE when the open entry is a Windows link opened as itself, or its attributes cannot be
// read (the handle needs FILE_READ_ATTRIBUTES): its own data is not a file to change.
inline BOOL IsLinkOrUnknown(HANDLE file) {
    FILE_BASIC_INFO info = {};
    return !::GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof(info)) ||
           (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// TRUE when the open file is the one its path names, not one a link leads to (nor a Windows
// link itself).
inline BOOL FileIsItself(HANDLE file, const std::wstring& path) {
    if (IsLinkOrUnknown(file)) return FALSE;
    const std::wstring final = Of(file);
    const std::wstring expected = ExpectedOf(path);
    return !final.empty() && !expected.empty() && IsSame(final, expected);
}

inline BOOL MarkForDeletion(HANDLE file) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof(disposition));
}

// Makes sure path names a file of its own before a caller opens it to write: creates it when
// missing, and FALSE for a link. A missing file is made only as a new name (a link whose target
// is missing refuses that), so that an open never makes a file at a link's target.
inline BOOL EnsureFileItself(const std::wstring& path) {
    HANDLE file = OpenNoFollow(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) return FALSE;
        file = OpenNoFollow(path, FILE_READ_ATTRIBUTES | FILE_WRITE_DATA, CREATE_NEW);
        if (file == INVALID_HANDLE_VALUE) return FALSE;
    }
    const BOOL itself = FileIsItself(file, path);
    ::CloseHandle(file);
    return itself;
}

// Opens the file the path names for access, making it when missing (only as a new name, so a
// link whose target is missing makes nothing); INVALID_HANDLE_VALUE for a link. What it opens
// is checked through the handle it returns, so one open serves the check and the work.
inline HANDLE OpenFileItself(const std::wstring& path, DWORD access, DWORD share = kShareAll) {
    access |= FILE_READ_ATTRIBUTES;  // FileIsItself reads them
    HANDLE file = OpenNoFollow(path, access, OPEN_EXISTING, share);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND)
        file = OpenNoFollow(path, access, CREATE_NEW, share);
    if (file == INVALID_HANDLE_VALUE || FileIsItself(file, path)) return file;
    ::CloseHandle(file);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

// Deletes the file the path names through one checked handle; a missing file counts as
// deleted. FALSE, leaving everything as it was, for a link or a file that cannot be deleted.
inline BOOL DeleteFileItself(const std::wstring& path) {
    HANDLE file = OpenNoFollow(path, DELETE | FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    const BOOL deleted = FileIsItself(file, path) && MarkForDeletion(file);
    ::CloseHandle(file);
    return deleted;
}

// TRUE when nothing is at the path, or a file of its own is (no link): for a name that another
// program opens, writes and deletes by itself, as SQLite does a database's journal.
inline BOOL IsAbsentOrFileItself(const std::wstring& path) {
    HANDLE file = OpenNoFollow(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    const BOOL itself = FileIsItself(file, path);
    ::CloseHandle(file);
    return itself;
}

}  // namespace WyFinalPath
