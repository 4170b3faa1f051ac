// DesktopStartBench.cpp: the desktop app's start-up benchmark (bench/run-desktop-start runs it).
//   DesktopStartBench --bare           the floor: a bare Win32 program that registers a class
//                                      and opens a window of the app's size with a tree view, a
//                                      list view and three buttons, then runs its messages;
//   DesktopStartBench ROUNDS EXE [ARG] starts EXE ROUNDS times and prints the milliseconds from
//                                      CreateProcess until its window is shown and it waits for
//                                      input, then closes it; median and each round.
#include <windows.h>
#include <commctrl.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process == search->process && IsWindowVisible(hwnd) && !GetWindow(hwnd, GW_OWNER)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

LRESULT CALLBACK BareProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

int RunBare(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW cls = {};
    cls.lpfnWndProc = BareProc;
    cls.hInstance = instance;
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = L"BareStartWindow";
    RegisterClassW(&cls);
    HWND window = CreateWindowExW(0, cls.lpszClassName, L"bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 960, 640, nullptr, nullptr, instance, nullptr);
    CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE, 8, 8, 300, 560,
                    window, nullptr, instance, nullptr);
    CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 316, 8,
                    620, 560, window, nullptr, instance, nullptr);
    for (int i = 0; i < 3; ++i)
        CreateWindowExW(0, WC_BUTTONW, L"Button", WS_CHILD | WS_VISIBLE, 600 + 100 * i, 575, 88, 25,
                        window, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

// Milliseconds from CreateProcess to a shown window and an idle input queue; -1 on failure.
double StartOnce(const std::wstring& line) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    std::wstring mutableLine = line;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return -1;
    Search search = {info.dwProcessId, nullptr};
    for (DWORD began = GetTickCount(); !search.found && GetTickCount() - began < 30000;) {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(1);
    }
    if (search.found) WaitForInputIdle(info.hProcess, 30000);
    QueryPerformanceCounter(&end);
    if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info.hProcess, 20000) != WAIT_OBJECT_0)
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    if (!search.found) return -1;
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"--bare") return RunBare(GetModuleHandleW(nullptr));
    if (argc < 3) {
        fwprintf(stderr, L"usage: DesktopStartBench --bare | ROUNDS EXE [ARGS...]\n");
        return 2;
    }
    const int rounds = _wtoi(argv[1]);
    std::wstring line = L"\"" + std::wstring(argv[2]) + L"\"";
    for (int i = 3; i < argc; ++i) line += std::wstring(L" ") + argv[i];
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const double ms = StartOnce(line);
        if (ms < 0) {
            fwprintf(stderr, L"DesktopStartBench: no window from %ls\n", line.c_str());
            return 1;
        }
        times.push_back(ms);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    printf("median_ms=%.1f rounds=%d", median, rounds);
    for (double ms : times) printf(" %.1f", ms);
    printf("\n");
    return 0;
}
