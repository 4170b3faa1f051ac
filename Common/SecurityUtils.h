// SecurityUtils.h: small helpers on Win32 security objects and the URL-cache index wipe. All
// return non-zero on success and never throw; memory they hand out comes from the process heap.
#pragma once

#include <windows.h>

// The process user's SID as text ("S-1-5-21-...") into buffer (at least 261 characters).
BOOL GetCurrentUserSidString(wchar_t* buffer);
// The process user's SID, copied into a process-heap block the caller frees; *sid is null on
// failure.
BOOL GetCurrentUserSid(PSID* sid);
// Blanks a URL-cache index file before it is deleted: 4 zero bytes at offset 36, and zeros from
// offset 16384 to the end. FALSE when the file could not be opened, the first write failed or
// the file is no longer than 16384 bytes.
BOOL WipeUrlCacheIndex(const wchar_t* path);
