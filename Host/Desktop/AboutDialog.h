// AboutDialog.h: CAboutDialog: the app's name and version, the engine and the rules it uses.
#pragma once

#include <windows.h>

#include <string>

class CAboutDialog {
public:
    static void Run(HWND owner, const std::wstring& engine, const std::wstring& rules);

private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    std::wstring m_strEngine, m_strRules;
};
