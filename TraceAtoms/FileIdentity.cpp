// FileIdentity.cpp: reading a file's identity through its handle, and its text forms.
#include "TraceAtoms/FileIdentity.h"

#include <winternl.h>

namespace {

const ULONG kFileInternalInformation = 6;  // FILE_INTERNAL_INFORMATION: the file index

typedef LONG(NTAPI* QueryInformationFileFn)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, ULONG);

QueryInformationFileFn QueryInformationFile() {
    static const QueryInformationFileFn query = reinterpret_cast<QueryInformationFileFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"),
                                                 "NtQueryInformationFile")));
    return query;
}

BOOL ParseHex(const std::wstring& text, unsigned long long* value) {
    if (text.empty() || text.size() > 16) return FALSE;
    unsigned long long number = 0;
    for (wchar_t c : text) {
        unsigned digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        else if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        else return FALSE;
        number = number << 4 | digit;
    }
    *value = number;
    return TRUE;
}

std::wstring Hex(unsigned long long value, int digits) {
    std::wstring text(static_cast<size_t>(digits), L'0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = L"0123456789ABCDEF"[value & 15];
    return text;
}

}  // namespace

unsigned long long FileTimeNumber(const FILETIME& time) {
    return static_cast<unsigned long long>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

BOOL ReadFileIdentity(HANDLE file, FileIdentity* identity) {
    FILE_STANDARD_INFO standard = {};
    FILE_BASIC_INFO basic = {};
    if (!::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof(standard)) ||
        !::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)))
        return FALSE;
    identity->size = static_cast<unsigned long long>(standard.EndOfFile.QuadPart);
    identity->lastWrite = static_cast<unsigned long long>(basic.LastWriteTime.QuadPart);
    identity->index = 0;
    LARGE_INTEGER index = {};
    IO_STATUS_BLOCK status = {};
    const QueryInformationFileFn query = QueryInformationFile();
    if (query && query(file, &status, &index, sizeof(index), kFileInternalInformation) == 0)
        identity->index = static_cast<unsigned long long>(index.QuadPart);
    return TRUE;
}

std::wstring FileTimeText(unsigned long long lastWrite) { return Hex(lastWrite, 16); }

std::wstring FileIdText(DWORD volumeSerial, unsigned long long index) {
    if (index == 0) return std::wstring();
    return Hex(volumeSerial, 8) + L':' + Hex(index, 16);
}

BOOL ParseFileTimeText(const std::wstring& text, unsigned long long* lastWrite) {
    return ParseHex(text, lastWrite);
}

BOOL ParseFileIdText(const std::wstring& text, unsigned long long* index) {
    const size_t colon = text.find(L':');
    return colon != std::wstring::npos && ParseHex(text.substr(colon + 1), index) && *index;
}
