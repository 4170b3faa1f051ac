// KeepListDialog.h: CKeepListDialog, the Settings dialog: the user's keep list (the one the
// console host reads too), its rules added and taken off, and the warnings the console gives of
// it (lines that are no rules, rules that name no item of the rules loaded), kept up to date as
// the list changes. Saved on OK with every other line of the file (comments among them) as it
// was.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "KeepList.h"

class CKeepListDialog {
public:
    // Runs the dialog; items: the item names of the rules loaded, for the warnings. true when
    // the user saved a list.
    static bool Run(HWND owner, const std::set<std::wstring>& items);

private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInit(HWND dialog);
    void OnAdd();
    void OnRemove();
    bool OnOk();
    void Refill();

    HWND m_hDlg = nullptr;
    std::set<std::wstring> m_setItems;
    std::vector<WyKeepList::Line> m_vecLines;  // the whole list, in the file's order
    std::vector<size_t> m_vecShown;            // the rule lines, in the list box's order
    bool m_bChanged = false;                   // a rule added or taken off: the file is written
};
