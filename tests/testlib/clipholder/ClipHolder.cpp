// ClipHolder.cpp: WyClipHolder.exe READY RELEASE: holds the clipboard open through a window of
// its own (an open without a window does not keep other processes out), sets the named event
// READY, and closes the clipboard when the named event RELEASE is set (or after a minute).
#include <windows.h>

#include <shellapi.h>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3) return 2;
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
    if (!ready || !release) return 3;
    HWND window = CreateWindowExW(0, L"STATIC", L"clipholder", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return 4;
    if (!OpenClipboard(window)) return 5;
    SetEvent(ready);
    WaitForSingleObject(release, 60000);
    CloseClipboard();
    DestroyWindow(window);
    CloseHandle(ready);
    CloseHandle(release);
    LocalFree(argv);
    return 0;
}
