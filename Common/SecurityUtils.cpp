// SecurityUtils.cpp: the process user's SID (as a heap copy and as text) and the blanking of a
// URL-cache index file before the file atom deletes it.
#include "Common/SecurityUtils.h"

#include <stdio.h>
#include <wchar.h>

#include "UniqueHandle.h"

namespace {

const size_t kSidTextChars = 261;           // callers' buffer: 260 characters and a terminator
const DWORD kIndexHeaderOffset = 36;        // the index's first entry pointer
const DWORD kIndexBodyOffset = 16384;       // everything after the header block is blanked
const DWORD kWipeChunk = 10000;             // bytes written per call

// The TokenUser record of the process token, in a process-heap block.
UniqueHeapBlock QueryTokenUser() {
    UniqueHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        return UniqueHeapBlock();
    }
    DWORD size = 0;
    if (::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size) ||
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return UniqueHeapBlock();
    }
    UniqueHeapBlock info(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, size));
    if (!info || !::GetTokenInformation(token.get(), TokenUser, info.get(), size, &size)) {
        return UniqueHeapBlock();
    }
    return info;
}

// A process-heap copy of the process user's SID.
UniqueHeapBlock CopyCurrentUserSid() {
    UniqueHeapBlock info = QueryTokenUser();
    if (!info) return info;
    PSID user = static_cast<TOKEN_USER*>(info.get())->User.Sid;
    if (!::IsValidSid(user)) return UniqueHeapBlock();
    const DWORD length = ::GetLengthSid(user);
    UniqueHeapBlock copy(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, length));
    if (!copy || !::CopySid(length, copy.get(), user)) return UniqueHeapBlock();
    return copy;
}

// Writes count zero bytes at offset; TRUE when all of them were written.
BOOL WriteZeros(HANDLE file, DWORD offset, DWORD count) {
    static const BYTE kZeros[kWipeChunk] = {};
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (!::SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return FALSE;
    while (count > 0) {
        const DWORD piece = count < kWipeChunk ? count : kWipeChunk;
        DWORD written = 0;
        if (!::WriteFile(file, kZeros, piece, &written, nullptr) || written != piece) return FALSE;
        count -= piece;
    }
    return TRUE;
}

}  // namespace

BOOL GetCurrentUserSidString(wchar_t* buffer) {
    if (!buffer) return FALSE;
    buffer[0] = L'\0';
    UniqueHeapBlock sid = CopyCurrentUserSid();
    if (!sid) return FALSE;
    PSID user = sid.get();
    // The text form uses the authority's last byte only, as every NT authority fits in it.
    const SID_IDENTIFIER_AUTHORITY* authority = ::GetSidIdentifierAuthority(user);
    swprintf(buffer, 15, L"S-1-%lu", static_cast<unsigned long>(authority->Value[5]));
    const BYTE count = *::GetSidSubAuthorityCount(user);
    for (BYTE i = 0; i < count; ++i) {
        wchar_t part[32];
        swprintf(part, 31, L"%lu", static_cast<unsigned long>(*::GetSidSubAuthority(user, i)));
        const size_t used = wcslen(buffer);
        if (used + 1 + wcslen(part) > kSidTextChars - 1) return FALSE;  // would be cut
        wcscat(buffer, L"-");
        wcscat(buffer, part);
    }
    return TRUE;
}

BOOL GetCurrentUserSid(PSID* sid) {
    if (!sid) return FALSE;
    *sid = nullptr;
    UniqueHeapBlock copy = CopyCurrentUserSid();
    if (!copy) return FALSE;
    *sid = copy.release();
    return TRUE;
}

BOOL WipeUrlCacheIndex(const wchar_t* path) {
    if (!path || !*path) return FALSE;
    UniqueFile file(::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return FALSE;
    const DWORD size = ::GetFileSize(file.get(), nullptr);
    if (size == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return FALSE;
    if (!WriteZeros(file.get(), kIndexHeaderOffset, 4)) return FALSE;
    if (size <= kIndexBodyOffset) return FALSE;  // nothing beyond the header block to blank
    return WriteZeros(file.get(), kIndexBodyOffset, size - kIndexBodyOffset);
}
