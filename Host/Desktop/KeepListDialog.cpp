// KeepListDialog.cpp: CKeepListDialog.
#include "KeepListDialog.h"

#include <string>

#include "DesktopText.h"
#include "Resource.h"

bool CKeepListDialog::Run(HWND owner, const std::set<std::wstring>& items) {
    CKeepListDialog dialog;
    dialog.m_setItems = items;
    std::wstring error;
    // A list that cannot be read is not offered for editing: saving would lose its rules.
    if (!WyKeepList::Read(&dialog.m_vecLines, &error)) {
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

// The rule lines in the list box, and the warnings of the list as it stands now (its lines
// numbered as they would be saved).
void CKeepListDialog::Refill() {
    HWND list = ::GetDlgItem(m_hDlg, IDC_KEEP_RULES);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    m_vecShown.clear();
    for (size_t i = 0; i < m_vecLines.size(); ++i) {
        m_vecLines[i].number = static_cast<int>(i + 1);
        if (!m_vecLines[i].isRule) continue;
        m_vecShown.push_back(i);
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_vecLines[i].text.c_str()));
    }
    std::wstring warnings;
    const std::set<std::wstring>* items = m_setItems.empty() ? nullptr : &m_setItems;
    for (const std::wstring& warning : WyKeepList::Warnings(m_vecLines, items))
        warnings += WyDesktopText::Sentence(warning) + L"\r\n";
    if (warnings.empty()) warnings = WyDesktopText::Load(IDS_KEEP_NO_WARNINGS);
    ::SetDlgItemTextW(m_hDlg, IDC_KEEP_WARNINGS, warnings.c_str());
}

void CKeepListDialog::OnAdd() {
    wchar_t text[1024] = {};
    ::GetDlgItemTextW(m_hDlg, IDC_KEEP_TEXT, text, 1024);
    std::wstring rule(text);
    while (!rule.empty() && rule.back() == L' ') rule.pop_back();
    while (!rule.empty() && rule.front() == L' ') rule.erase(0, 1);
    if (rule.empty()) return;
    WyKeepList::Line line;
    line.text = rule;
    if (!CKeepPattern::Parse(rule, false, &line.rule, &line.why)) {
        ::MessageBoxW(m_hDlg,
                      (WyDesktopText::Format(IDS_KEEP_BAD, {rule}) + L"\n\n" + line.why).c_str(),
                      WyDesktopText::Load(IDS_APP_TITLE).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    line.isRule = true;
    if (!WyKeepList::Holds(m_vecLines, rule)) {
        // After the list's last line that is not blank, as the console's keep add puts it.
        while (!m_vecLines.empty() && m_vecLines.back().text.empty()) m_vecLines.pop_back();
        m_vecLines.push_back(line);
        m_bChanged = true;
    }
    ::SetDlgItemTextW(m_hDlg, IDC_KEEP_TEXT, L"");
    Refill();
}

void CKeepListDialog::OnRemove() {
    HWND list = ::GetDlgItem(m_hDlg, IDC_KEEP_RULES);
    for (size_t row = m_vecShown.size(); row-- > 0;)
        if (::SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(row), 0) > 0) {
            m_vecLines.erase(m_vecLines.begin() + static_cast<std::ptrdiff_t>(m_vecShown[row]));
            m_bChanged = true;
        }
    Refill();
}

bool CKeepListDialog::OnOk() {
    // A rule typed but not added yet is what the user meant to keep.
    if (::GetWindowTextLengthW(::GetDlgItem(m_hDlg, IDC_KEEP_TEXT)) > 0) OnAdd();
    if (::GetWindowTextLengthW(::GetDlgItem(m_hDlg, IDC_KEEP_TEXT)) > 0) return false;
    // A list left as it was stays the file it was, in its own encoding.
    std::wstring error;
    if (!m_bChanged || WyKeepList::Write(WyKeepList::Texts(m_vecLines), &error)) return true;
    ::MessageBoxW(m_hDlg, WyDesktopText::Format(IDS_KEEP_FAILED, {error}).c_str(),
                  WyDesktopText::Load(IDS_APP_TITLE).c_str(), MB_OK | MB_ICONERROR);
    return false;
}
