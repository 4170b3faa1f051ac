// RecentGuard.cpp: WyRecentGuard.
#include "RecentGuard.h"

#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <cwchar>

#include "ProductRegistry.h"
#include "UniqueHandle.h"

namespace WyRecentGuard {

namespace {

const wchar_t* const kKey = WyRegistry::kSystemOptimizeKey;
const wchar_t* const kValue = WyRegistry::kTraceLastCleanStartTime;
const long long kGuardSeconds = WyRegistry::kTraceLastCleanMinUpdateSeconds;

// The stored start of the previous run, seconds since 1970; 0 when there is none.
long long PreviousRunStart() {
    UniqueKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return 0;
    wchar_t text[64] = {};
    DWORD bytes = sizeof(text) - sizeof(wchar_t);
    if (::RegQueryValueExW(key.get(), kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(text),
                           &bytes) != ERROR_SUCCESS)
        return 0;
    wchar_t* end = nullptr;
    const long long value = wcstoll(text, &end, 10);
    return end && *end == L'\0' && end != text ? value : 0;
}

}  // namespace

std::wstring ClockText(long long when, bool withSeconds) {
    if (!withSeconds) when = (when + 59) / 60 * 60;
    const __time64_t time = when;
    struct tm local = {};
    if (_localtime64_s(&local, &time) != 0) return L"?";
    wchar_t text[16];
    if (withSeconds)
        swprintf(text, 16, L"%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    else
        swprintf(text, 16, L"%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

long long HeldBackUntil() {
    const long long previous = PreviousRunStart();
    const long long age = _time64(nullptr) - previous;
    if (previous == 0 || age < 0 || age >= kGuardSeconds) return 0;
    return previous + kGuardSeconds;
}

std::wstring HeldBackNotice(long long until) {
    if (until == 0) return std::wstring();
    return L"Files used around the previous run (" + ClockText(until - kGuardSeconds, true) +
           L") are held back until " + ClockText(until, true) + L".";
}

}  // namespace WyRecentGuard
