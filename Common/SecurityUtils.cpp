// SecurityUtils.cpp: the process user's SID (as a heap copy and as text), the system's version,
// registry key DACLs, and the blanking of a URL-cache index file before the file atom deletes it.
#include "Common/SecurityUtils.h"

#include <stdio.h>
#include <wchar.h>

#include "Common/KeyDaclRecord.h"
#include "FinalPath.h"
#include "RegistryLink.h"
#include "UniqueHandle.h"

namespace {

const size_t kSidTextChars = 261;           // callers' buffer: 260 characters and a terminator
const DWORD kIndexHeaderOffset = 36;        // the index's first entry pointer
const DWORD kIndexBodyOffset = 16384;       // everything after the header block is blanked
const DWORD kWipeChunk = 10000;             // bytes written per call
const DWORD kFirstDaclBytes = 512;          // most key DACLs fit; a larger one is asked again
const DWORD kAllAccessAceCount = 2;         // the user and LocalSystem
const BYTE kInheritToSubKeys = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// The major version of an NT system; FALSE on any other platform or when it cannot be asked.
BOOL GetNtMajorVersion(DWORD* major) {
    OSVERSIONINFOEXW info;
    if (!GetSystemVersion(&info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT) return FALSE;
    *major = info.dwMajorVersion;
    return TRUE;
}

// GetVersionExW into a fresh record of the size given.
BOOL AskGetVersionEx(OSVERSIONINFOEXW* info, DWORD size) {
    *info = {};
    info->dwOSVersionInfoSize = size;
    return ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(info));
}

// Sets the DACL on each direct sub-key of key, and below them.
BOOL SetSubKeysSecurity(HKEY key, PSECURITY_DESCRIPTOR descriptor, CKeyDaclRecord* record) {
    DWORD count = 0;
    if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return FALSE;
    for (DWORD index = 0; index < count; ++index) {
        wchar_t name[261];
        const LONG rc = ::RegEnumKeyW(key, index, name, ARRAYSIZE(name));
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) continue;
        SetKeySecurityTree(key, name, descriptor, TRUE, record);
    }
    return TRUE;
}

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
    // Checked and written through one handle: a link's target is not the index to blank.
    UniqueFile file(WyFinalPath::OpenNoFollow(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                              OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE));
    if (!file || !WyFinalPath::FileIsItself(file.get(), path)) return FALSE;
    const DWORD size = ::GetFileSize(file.get(), nullptr);
    if (size == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return FALSE;
    if (!WriteZeros(file.get(), kIndexHeaderOffset, 4)) return FALSE;
    if (size <= kIndexBodyOffset) return FALSE;  // nothing beyond the header block to blank
    return WriteZeros(file.get(), kIndexBodyOffset, size - kIndexBodyOffset);
}

BOOL GetSystemVersion(OSVERSIONINFOEXW* info) {
    if (!info) return FALSE;
    typedef LONG(WINAPI * RtlGetVersionFn)(OSVERSIONINFOW*);
    const RtlGetVersionFn rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    *info = {};
    info->dwOSVersionInfoSize = sizeof(*info);
    if (rtlGetVersion && rtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(info)) == 0) return TRUE;
    if (AskGetVersionEx(info, sizeof(*info)) || AskGetVersionEx(info, sizeof(OSVERSIONINFOW)))
        return TRUE;
    *info = {};
    return FALSE;
}

BOOL IsWinNT4OrEarlier() {
    DWORD major = 0;
    return GetNtMajorVersion(&major) && major < 5;
}

BOOL IsWin2000OrLater() {
    DWORD major = 0;
    return GetNtMajorVersion(&major) && major >= 5;
}

BOOL GetKeyDacl(HKEY key, PSECURITY_DESCRIPTOR* descriptor) {
    if (!descriptor) return FALSE;
    *descriptor = nullptr;
    DWORD size = kFirstDaclBytes;
    UniqueHeapBlock block(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, size));
    if (!block) return FALSE;
    LONG rc = ::RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, block.get(), &size);
    if (rc == ERROR_INSUFFICIENT_BUFFER) {
        block.reset(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, size));
        if (!block) return FALSE;
        rc = ::RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, block.get(), &size);
    }
    if (rc != ERROR_SUCCESS) return FALSE;
    *descriptor = block.release();
    return TRUE;
}

BOOL GetUserKeySecurity(const wchar_t* subKey, PSECURITY_DESCRIPTOR* descriptor) {
    if (descriptor) *descriptor = nullptr;
    UniqueKey key;
    if (!subKey || ::RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, READ_CONTROL, key.put()) !=
                       ERROR_SUCCESS)
        return FALSE;
    return GetKeyDacl(key.get(), descriptor);
}

BOOL BuildAllAccessDescriptor(PSID user, PSECURITY_DESCRIPTOR descriptor, PACL* acl) {
    if (!acl) return FALSE;
    *acl = nullptr;
    if (!user || !descriptor || !::IsValidSid(user)) return FALSE;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    if (!::AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0,
                                    0, &system))
        return FALSE;
    // The ACL header and, per entry, the entry's fixed part without the SID's first word.
    const DWORD size = sizeof(ACL) +
                       kAllAccessAceCount * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) +
                       ::GetLengthSid(user) + ::GetLengthSid(system);
    UniqueHeapBlock block(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, size));
    PACL made = static_cast<PACL>(block.get());
    const BOOL built =
        made && ::InitializeAcl(made, size, ACL_REVISION) &&
        ::AddAccessAllowedAceEx(made, ACL_REVISION, kInheritToSubKeys, KEY_ALL_ACCESS, user) &&
        ::AddAccessAllowedAceEx(made, ACL_REVISION, kInheritToSubKeys, KEY_ALL_ACCESS, system) &&
        ::InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        ::SetSecurityDescriptorDacl(descriptor, TRUE, made, FALSE);
    ::FreeSid(system);
    if (!built) return FALSE;
    *acl = static_cast<PACL>(block.release());
    return TRUE;
}

BOOL SetKeySecurityTree(HKEY root, const wchar_t* subKey, PSECURITY_DESCRIPTOR descriptor,
                        BOOL recurse, CKeyDaclRecord* record) {
    if (!root || !subKey || !*subKey || !descriptor) return FALSE;
    // A link key is opened itself, so that nothing done to the tree reaches the link's target.
    UniqueKey key;
    if (WyRegistryLink::OpenAsLink(root, subKey, WRITE_DAC, &key) != ERROR_SUCCESS) return FALSE;
    if (record) {
        UniqueKey kept;
        if (WyRegistryLink::OpenAsLink(root, subKey, READ_CONTROL | WRITE_DAC, &kept) !=
                ERROR_SUCCESS ||
            !record->Save(std::move(kept)))
            return FALSE;  // what cannot be put back is not changed
    }
    if (::RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor) != ERROR_SUCCESS)
        return FALSE;
    if (!recurse) return TRUE;
    UniqueKey listing;
    if (WyRegistryLink::OpenAsLink(root, subKey, KEY_READ, &listing) != ERROR_SUCCESS)
        return FALSE;
    return SetSubKeysSecurity(listing.get(), descriptor, record);
}
