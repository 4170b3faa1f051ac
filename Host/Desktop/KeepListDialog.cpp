// KeepListDialog.cpp: CKeepListDialog.
#include "KeepListDialog.h"

#include <algorithm>
#include <string>

#include "DesktopText.h"
#include "KeepList.h"
#include "Resource.h"

bool CKeepListDialog::Run(HWND owner) {
    CKeepListDialog dialog;
    std::wstring error;
    // A list that cannot be read is not offered for editing: saving would lose its rules.
    if (!WyKeepList::Load(&dialog.m_vecRules, &error)) {
        ::MessageBoxW(owner, WyDesktopText::Format(IDS_KEEP_FAILED, {error}).c_str(),
                      WyDesktopText::Load(IDS_APP_TITLE).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    return ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SETTINGS), owner,
                             Proc, reinterpret_cast<LPARAM>(&dialog)) == IDOK;
}

INT_PTR CALLBACK CKeepListDialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<CKeepListDialog*>(lParam)->OnInit(dialog);
        return TRUE;
    }
    auto* self = reinterpret_cast<CKeepListDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self || message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        case IDC_KEEP_ADD: self->OnAdd(); return TRUE;
        case IDC_KEEP_REMOVE: self->OnRemove(); return TRUE;
        case IDOK:
            if (self->OnOk()) ::EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: ::EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
    }
}

void CKeepListDialog::OnInit(HWND dialog) {
    m_hDlg = dialog;
    ::SetDlgItemTextW(dialog, IDC_KEEP_FILE, WyKeepList::Path().c_str());
    Refill();
}

void CKeepListDialog::Refill() {
    HWND list = ::GetDlgItem(m_hDlg, IDC_KEEP_RULES);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const CKeepPattern& rule : m_vecRules)
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rule.Text().c_str()));
}

void CKeepListDialog::OnAdd() {
    wchar_t text[1024] = {};
    ::GetDlgItemTextW(m_hDlg, IDC_KEEP_TEXT, text, 1024);
    std::wstring rule(text);
    while (!rule.empty() && rule.back() == L' ') rule.pop_back();
    while (!rule.empty() && rule.front() == L' ') rule.erase(0, 1);
    if (rule.empty()) return;
    CKeepPattern pattern;
    std::wstring why;
    if (!CKeepPattern::Parse(rule, false, &pattern, &why)) {
        ::MessageBoxW(m_hDlg, (WyDesktopText::Format(IDS_KEEP_BAD, {rule}) + L"\n\n" + why).c_str(),
                      WyDesktopText::Load(IDS_APP_TITLE).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    const bool known = std::any_of(m_vecRules.begin(), m_vecRules.end(),
                                   [&](const CKeepPattern& held) { return held.Text() == rule; });
    if (!known) m_vecRules.push_back(pattern);
    ::SetDlgItemTextW(m_hDlg, IDC_KEEP_TEXT, L"");
    Refill();
}

void CKeepListDialog::OnRemove() {
    HWND list = ::GetDlgItem(m_hDlg, IDC_KEEP_RULES);
    for (int index = static_cast<int>(m_vecRules.size()) - 1; index >= 0; --index)
        if (::SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0)
            m_vecRules.erase(m_vecRules.begin() + index);
    Refill();
}

bool CKeepListDialog::OnOk() {
    // A rule typed but not added yet is what the user meant to keep.
    if (::GetWindowTextLengthW(::GetDlgItem(m_hDlg, IDC_KEEP_TEXT)) > 0) OnAdd();
    if (::GetWindowTextLengthW(::GetDlgItem(m_hDlg, IDC_KEEP_TEXT)) > 0) return false;
    std::wstring error;
    if (WyKeepList::Save(m_vecRules, &error)) return true;
    ::MessageBoxW(m_hDlg, WyDesktopText::Format(IDS_KEEP_FAILED, {error}).c_str(),
                  WyDesktopText::Load(IDS_APP_TITLE).c_str(), MB_OK | MB_ICONERROR);
    return false;
}
