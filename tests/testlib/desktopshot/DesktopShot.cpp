// DesktopShot.cpp: WyDesktopShot.exe APP READY DONE [COMMAND]: starts the desktop app APP with
// "--analyse", waits for the analysis to end, places the window, writes its rectangle
// ("x y width height") to the file READY, and closes the app once the file DONE exists. With a
// COMMAND (a menu command's number), the box that command opens is the one pictured.
#include <windows.h>

#include <cstdio>
#include <string>

#include "support/DesktopApp.h"
#include "support/TestSupport.h"

namespace {

const DWORD kAnalysisMs = 180000;
const DWORD kShotMs = 120000;
const int kLeft = 24, kTop = 24, kWidth = 1000, kHeight = 660;

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 && argc != 5) {
        fwprintf(stderr, L"usage: WyDesktopShot APP READY DONE [COMMAND]\n");
        return 2;
    }
    WyTest::CDesktopApp app;
    if (!app.Start(L"--analyse", 30000, argv[1])) return 1;
    ::SetWindowPos(app.Window(), nullptr, kLeft, kTop, kWidth, kHeight, SWP_NOZORDER);
    if (!app.WaitStatus(L"Found ", kAnalysisMs) || !app.WaitIdle(kAnalysisMs)) return 1;
    // The first trace selected, as after a click, so that the list shows a selection.
    app.SelectRow(0);
    ::Sleep(500);  // the last repaint
    HWND pictured = app.Window();
    if (argc == 5) {
        app.Command(_wtoi(argv[4]));
        pictured = app.WaitForDialog();
        if (!pictured) return 1;
        ::Sleep(500);
    }
    RECT box = {};
    ::GetWindowRect(pictured, &box);
    const std::string rect = std::to_string(box.left) + " " + std::to_string(box.top) + " " +
                             std::to_string(box.right - box.left) + " " +
                             std::to_string(box.bottom - box.top) + "\n";
    if (!WyTest::WriteFileBytes(argv[2], rect)) return 1;
    for (DWORD start = ::GetTickCount(); !WyTest::FileExists(argv[3]);) {
        if (::GetTickCount() - start > kShotMs) break;
        ::Sleep(100);
    }
    if (pictured != app.Window()) WyTest::CDesktopApp::Answer(pictured, IDCANCEL);
    return app.Close() ? 0 : 1;
}
