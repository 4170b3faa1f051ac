// SecurityUtils.cpp: process-user SID helpers and the URL-cache index wipe (being filled in).
#include "Common/SecurityUtils.h"

BOOL GetCurrentUserSidString(wchar_t* buffer) {
    if (buffer) buffer[0] = L'\0';
    return FALSE;
}

BOOL GetCurrentUserSid(PSID* sid) {
    if (sid) *sid = nullptr;
    return FALSE;
}

BOOL WipeUrlCacheIndex(const wchar_t*) { return FALSE; }
