// LogChild.cpp: a small host linked with the engine library, run by the tests in folders of
// their own. Modes:
//   log N     log N lines, print the last-error value seen after the first one, exit 0
//   common    look an export up twice, print whether it resolved and the loaded library's path
//   common-later  the same, with the loader's clock moved past its retry window in between
//   fallback  load WyCommon.dll by bare name with the current folder out of the search and
//             print the loaded path
//   plain     the same with a plain LoadLibraryW, for comparison
//   wait      sleep until ended (a stand-in for a running program of the suite)
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Common/WyCommonlib/WyCommon.h"
#include "Common/WyLog.h"
#include "IWyLogEx.h"

namespace {

void Print(const std::wstring& text) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], bytes, nullptr, nullptr);
    fputs(utf8.c_str(), stdout);
    fputs("\n", stdout);
    fflush(stdout);
}

std::wstring ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    if (module) GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

int LogLines(int count) {
    for (int i = 1; i <= count; ++i) {
        SetLastError(1234);
        WY_LOG_TRACE(L"LogChild::LogLines", L"line %d of %d", i, count);
        if (i == 1) Print(L"lasterror=" + std::to_wstring(GetLastError()));
    }
    WY_LOG_TRACE_A(L"LogChild::LogLines", "narrow %s", "text");
    WY_LOG_LEVEL(WYLOG_INFO, L"LogChild::LogLines", L"info %d", 4);
    Print(L"logged " + std::to_wstring(count));
    return 0;
}

volatile LONG g_ticks = 0;
DWORD WINAPI ChildTicks() { return static_cast<DWORD>(g_ticks); }

int LookUpTwice(bool later) {
    if (later) WyCommonLib::SetLoaderTicksForTest(&ChildTicks);
    for (int i = 0; i < 2; ++i) {
        if (later && i > 0) g_ticks = static_cast<LONG>(CLibraryLoader::kRetryAfterMs);
        FARPROC fn = WyCommonLib::GetFunc("WyIsVistaSystem");
        Print(std::wstring(L"export=") + (fn ? L"1" : L"0") +
              L" path=" + WyCommonLib::GetLoadedPath());
    }
    return 0;
}

int LoadWithoutCurrentFolder() {
    Print(L"fallback=" +
          ModulePath(WyCommonLib::LoadBareNameWithoutCurrentFolder(L"WyCommon.dll")));
    return 0;
}

int LoadPlainly() {
    Print(L"plain=" + ModulePath(LoadLibraryW(L"WyCommon.dll")));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);  // lines end in \n alone
    const char* mode = argc > 1 ? argv[1] : "";
    if (strcmp(mode, "log") == 0) return LogLines(argc > 2 ? atoi(argv[2]) : 1);
    if (strcmp(mode, "common") == 0) return LookUpTwice(false);
    if (strcmp(mode, "common-later") == 0) return LookUpTwice(true);
    if (strcmp(mode, "fallback") == 0) return LoadWithoutCurrentFolder();
    if (strcmp(mode, "plain") == 0) return LoadPlainly();
    if (strcmp(mode, "wait") == 0) {
        Sleep(INFINITE);
        return 0;
    }
    fputs("usage: WyLogChild log N | common | common-later | fallback | plain | wait\n", stderr);
    return 2;
}
