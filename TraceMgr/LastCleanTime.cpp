// LastCleanTime.cpp: the last-clean start time in the registry and its process-wide values.
#include "TraceMgr/LastCleanTime.h"

#include <time.h>

#include <cwchar>
#include <string>

#include "ProductRegistry.h"
#include "UniqueHandle.h"

long long g_llTraceNowTime = 0;
long long g_llTraceLastCleanTime = 0;
double g_dTraceHoursSinceLastClean = 0.0;

namespace {

// The whole text as a decimal 64-bit number, or 0 when it is not one (empty included).
long long ParseStoredTime(const wchar_t* text) {
    const wchar_t* p = text;
    bool negative = false;
    if (*p == L'-' || *p == L'+') negative = (*p++ == L'-');
    if (*p == L'\0') return 0;
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (; *p; ++p) {
        if (*p < L'0' || *p > L'9') return 0;
        unsigned digit = static_cast<unsigned>(*p - L'0');
        if (magnitude > (limit - digit) / 10) return 0;  // out of range: not a 64-bit number
        magnitude = magnitude * 10 + digit;
    }
    return negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
}

// The stored text of an opened key, or "0" when the value cannot be read.
std::wstring ReadStoredText(HKEY key, LONG* status) {
    wchar_t buffer[260] = {};
    // 260 bytes offered, and the last character never written, so the text is always ended.
    DWORD bytes = 260;
    *status = ::RegQueryValueExW(key, WyRegistry::kTraceLastCleanStartTime, nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(buffer), &bytes);
    return *status == ERROR_SUCCESS ? std::wstring(buffer) : std::wstring(L"0");
}

}  // namespace

LONG UpdateLastCleanTime() {
    std::wstring text = L"0";
    const long long now = _time64(nullptr);

    UniqueKey key;
    LONG status = ::RegOpenKeyExW(HKEY_CURRENT_USER, WyRegistry::kSystemOptimizeKey, 0,
                                  KEY_ALL_ACCESS, key.put());
    if (status == ERROR_SUCCESS) {
        text = ReadStoredText(key.get(), &status);
    } else {
        status = ::RegCreateKeyExW(HKEY_CURRENT_USER, WyRegistry::kSystemOptimizeKey, 0, nullptr,
                                   REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.put(),
                                   nullptr);
    }

    const long long previous = ParseStoredTime(text.c_str());
    g_llTraceNowTime = now;
    g_llTraceLastCleanTime = previous;

    // A negative difference (the clock went back) keeps the stored time too.
    if (key && now - previous >= WyRegistry::kTraceLastCleanMinUpdateSeconds) {
        std::wstring nowText = std::to_wstring(now);
        status = ::RegSetValueExW(key.get(), WyRegistry::kTraceLastCleanStartTime, 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(nowText.c_str()),
                                  static_cast<DWORD>((nowText.size() + 1) * sizeof(wchar_t)));
    }
    key.Close();

    g_dTraceHoursSinceLastClean = static_cast<double>(now - previous) / 3600.0;
    return status;
}
