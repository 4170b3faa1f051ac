// HistoryDialog.h: CHistoryDialog, the newest rows of the clean history in a virtual list: when,
// what kind, where the trace was and its size.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "HistoryReader.h"

class CHistoryDialog {
public:
    static void Run(HWND owner);

private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInit(HWND dialog);
    void OnSize();
    void OnGetDispInfo(NMLVDISPINFOW* info);

    HWND m_hDlg = nullptr;
    std::vector<HistoryRow> m_vecRows;
    std::wstring m_strText;  // the text handed out by the last LVN_GETDISPINFO
};
