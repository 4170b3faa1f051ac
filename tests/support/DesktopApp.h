// DesktopApp.h: CDesktopApp, WyTraceClear.exe started as a child process and driven as a user
// would drive it, by messages to its real window: commands, keys, the confirmation answered,
// and its controls read. The list and tree messages that carry pointers get them in memory of
// the app's own process.
#pragma once

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

namespace WyTest {

class CDesktopApp {
public:
    CDesktopApp() = default;
    // Closes the window as the user would, and waits for the process.
    ~CDesktopApp();
    CDesktopApp(const CDesktopApp&) = delete;
    CDesktopApp& operator=(const CDesktopApp&) = delete;

    // Starts <bin>\WyTraceClear.exe (or exe) with the arguments and waits for its main window.
    bool Start(const std::wstring& args, DWORD timeoutMs = 30000, const std::wstring& exe = L"");
    // WM_CLOSE, then waits for the process to end; false when it did not in time.
    bool Close(DWORD timeoutMs = 20000);

    HWND Window() const { return m_hWnd; }
    HWND Control(int id) const { return ::GetDlgItem(m_hWnd, id); }
    HANDLE Process() const { return m_process.get(); }

    // A menu command or accelerator, posted; returns once the window has taken it (or entered
    // the modal loop of a box it opened).
    void Command(int id) const;
    // A key pressed and let go on a control.
    void Key(HWND control, UINT key) const;
    // A key pressed and let go where the keyboard is: posted to the window with the focus, so
    // that it goes through the app's message loop (accelerators, Tab and the like). It is
    // handled later: wait for what it does.
    void Type(UINT key) const;
    // The control that has the keyboard focus in the app's window; until it is control.
    HWND Focus() const;
    bool WaitFocus(HWND control, DWORD timeoutMs = 5000) const;
    // Until no pass runs (the Stop button is disabled again); false on time-out.
    bool WaitIdle(DWORD timeoutMs = 60000) const;
    // Until the status text begins with the prefix; false on time-out.
    bool WaitStatus(const std::wstring& prefix, DWORD timeoutMs = 60000) const;
    std::wstring StatusText() const;
    std::wstring Text(int id) const;

    // A message box or dialog the app shows, once it is there; null on time-out.
    HWND WaitForDialog(DWORD timeoutMs = 20000) const;
    // The text of a message box.
    static std::wstring DialogText(HWND dialog);
    // Presses a button of a dialog (IDYES, IDNO, IDOK, ...).
    static void Answer(HWND dialog, int button);

    // The trace list.
    int RowCount() const;
    std::wstring RowText(int row, int column) const;
    // The state image of the row: 1 unticked, 2 ticked, 4 kept.
    int RowState(int row) const;
    // The row whose path or value ends with the text; -1 when none does.
    int FindRow(const std::wstring& ending) const;
    // Makes the row the one selected and focused.
    bool SelectRow(int row) const;

    // A click on the trace list's column header, as the mouse makes it; false when the column
    // is not there.
    bool ClickHeader(int column) const;
    // Sets a control's text (the filter box), as typing it would.
    void SetText(int id, const std::wstring& text) const;

    // The tree item whose label begins with the text, selected; false when there is none.
    bool SelectTreeItem(const std::wstring& label) const;

private:
    // A block of memory in the app's process, freed with the object.
    class CRemote;

    UniqueHandle m_process, m_thread;
    DWORD m_dwProcessId = 0;
    DWORD m_dwThreadId = 0;  // the app's first thread, which runs its window
    HWND m_hWnd = nullptr;
};

}  // namespace WyTest
