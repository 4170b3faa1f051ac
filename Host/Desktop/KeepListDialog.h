// KeepListDialog.h: CKeepListDialog, the Settings dialog: the user's keep list (the one the
// console host reads too), its rules added and taken off, saved on OK.
#pragma once

#include <windows.h>

#include <vector>

#include "KeepPattern.h"

class CKeepListDialog {
public:
    // Runs the dialog; true when the user saved a list.
    static bool Run(HWND owner);

private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInit(HWND dialog);
    void OnAdd();
    void OnRemove();
    bool OnOk();
    void Refill();

    HWND m_hDlg = nullptr;
    std::vector<CKeepPattern> m_vecRules;
};
