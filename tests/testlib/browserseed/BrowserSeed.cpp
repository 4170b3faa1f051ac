// BrowserSeed.cpp: WyBrowserSeed.exe [--clipboard TEXT] [--typed NAME=URL]... [--visited URL]...
// puts text on the clipboard, typed addresses under the current user's TypedURLs key and
// visited-page entries into the URL cache, as the browser would leave them. Silent; the exit
// status is the number of steps that failed (2 for a usage error).
#include <windows.h>

#include <shellapi.h>
#include <wininet.h>

#include <string>

#include "ClipboardText.h"

namespace {

const wchar_t kTypedKey[] = L"Software\\Microsoft\\Internet Explorer\\TypedURLs";

bool PutTyped(const std::wstring& pair) {
    const size_t equals = pair.find(L'=');
    if (equals == std::wstring::npos || equals == 0) return false;
    const std::wstring name = pair.substr(0, equals), url = pair.substr(equals + 1);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kTypedKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const bool done =
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(url.c_str()),
                       static_cast<DWORD>((url.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return done;
}

bool PutVisited(const std::wstring& url) {
    wchar_t user[256] = L"user";
    DWORD chars = 256;
    GetUserNameW(user, &chars);
    FILETIME never = {};
    const std::wstring name = L"Visited: " + std::wstring(user) + L"@" + url;
    return CommitUrlCacheEntryW(name.c_str(), nullptr, never, never,
                                NORMAL_CACHE_ENTRY | URLHISTORY_CACHE_ENTRY, nullptr, 0, nullptr,
                                nullptr) != FALSE;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3 || argc % 2 == 0) return 2;
    int failed = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring option = argv[i], value = argv[i + 1];
        bool done = false;
        if (option == L"--clipboard") done = WyTest::PutClipboardText(value);
        else if (option == L"--typed") done = PutTyped(value);
        else if (option == L"--visited") done = PutVisited(value);
        else return 2;
        if (!done) ++failed;
    }
    LocalFree(argv);
    return failed;
}
