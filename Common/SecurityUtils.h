// SecurityUtils.h: small helpers on Win32 security objects (the user's SID, the system's
// version, registry key DACLs) and the URL-cache index wipe. All return non-zero on success and
// never throw; memory they hand out comes from the process heap.
#pragma once

#include <windows.h>

class CKeyDaclRecord;

// The process user's SID as text ("S-1-5-21-...") into buffer (at least 261 characters).
BOOL GetCurrentUserSidString(wchar_t* buffer);
// The process user's SID, copied into a process-heap block the caller frees; *sid is null on
// failure.
BOOL GetCurrentUserSid(PSID* sid);
// Blanks a URL-cache index file before it is deleted: 4 zero bytes at offset 36, and zeros from
// offset 16384 to the end. FALSE when the file could not be opened, the first write failed or
// the file is no longer than 16384 bytes, or is a link (the file it leads to is left as it was).
BOOL WipeUrlCacheIndex(const wchar_t* path);

// The system's version as ntdll reports it (GetVersionExW, which answers what a program's
// compatibility manifest allows, only where ntdll cannot say); zeroed and FALSE when neither
// answers.
BOOL GetSystemVersion(OSVERSIONINFOEXW* info);
// Windows NT with a major version below 5 / of 5 or more; FALSE on any other platform.
BOOL IsWinNT4OrEarlier();
BOOL IsWin2000OrLater();
// The DACL of an open key (opened with READ_CONTROL) as a self-relative descriptor in a
// process-heap block the caller frees; *descriptor is null on failure.
BOOL GetKeyDacl(HKEY key, PSECURITY_DESCRIPTOR* descriptor);
// The same for HKEY_CURRENT_USER\subKey.
BOOL GetUserKeySecurity(const wchar_t* subKey, PSECURITY_DESCRIPTOR* descriptor);
// Fills the caller's descriptor with a DACL that gives the user, then LocalSystem, full access
// to keys (inherited by sub-keys). *acl receives the ACL (process heap) the descriptor points
// at: the caller frees it once the descriptor is no longer used; it is null on failure.
BOOL BuildAllAccessDescriptor(PSID user, PSECURITY_DESCRIPTOR descriptor, PACL* acl);
// Sets the descriptor's DACL on root\subKey and, with recurse, on every key below it. A link
// key gets the DACL itself and is never followed. With a record, each key's DACL is saved there
// before it is replaced (a key whose DACL cannot be saved is left alone). TRUE when the DACL
// was set on subKey (and, with recurse, its sub-keys could be listed).
BOOL SetKeySecurityTree(HKEY root, const wchar_t* subKey, PSECURITY_DESCRIPTOR descriptor,
                        BOOL recurse, CKeyDaclRecord* record = nullptr);
