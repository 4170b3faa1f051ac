// AboutDialog.cpp: CAboutDialog.
#include "AboutDialog.h"

#include "DesktopText.h"
#include "Resource.h"
#include "WyTraceVersion.h"

void CAboutDialog::Run(HWND owner, const std::wstring& engine, const std::wstring& rules) {
    CAboutDialog dialog;
    dialog.m_strEngine = engine;
    dialog.m_strRules = rules;
    ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), owner, Proc,
                      reinterpret_cast<LPARAM>(&dialog));
}

INT_PTR CALLBACK CAboutDialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* self = reinterpret_cast<const CAboutDialog*>(lParam);
        const std::wstring name = WyDesktopText::Load(IDS_APP_TITLE) + L" " + WYTRACE_VERSION_WTEXT;
        ::SetDlgItemTextW(dialog, IDC_ABOUT_NAME, name.c_str());
        ::SetDlgItemTextW(dialog, IDC_ABOUT_ENGINE,
                          WyDesktopText::Format(IDS_ABOUT_ENGINE, {self->m_strEngine}).c_str());
        ::SetDlgItemTextW(dialog, IDC_ABOUT_RULES,
                          WyDesktopText::Format(IDS_ABOUT_RULES, {self->m_strRules}).c_str());
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        ::EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}
