// DesktopMain.cpp: WyTraceClear.exe, the desktop host of the trace-cleaning engine. It reads the
// command line ("--rules FILE", "--analyse"), opens the main window and runs its messages
// through the accelerators and the dialog keys (Tab, mnemonics), so that everything can be
// done from the keyboard.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "MainWindow.h"
#include "Resource.h"

namespace {

DesktopOptions ReadOptions() {
    DesktopOptions options;
    int count = 0;
    wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!args) return options;
    for (int i = 1; i < count; ++i) {
        const std::wstring arg = args[i];
        if ((arg == L"--rules" || arg == L"/rules") && i + 1 < count)
            options.rules = args[++i];
        else if (arg == L"--analyse" || arg == L"/analyse")
            options.analyse = true;
    }
    ::LocalFree(args);
    return options;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES |
                                                           ICC_PROGRESS_CLASS | ICC_BAR_CLASSES |
                                                           ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    CMainWindow window(ReadOptions());
    if (!window.Create(instance, show)) return 1;
    HACCEL accelerators = ::LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        const HWND main = window.Window();
        if (accelerators && ::TranslateAcceleratorW(main, accelerators, &message)) continue;
        if (::IsDialogMessageW(main, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
