// HostOutput.h: CHostOutput, text to stdout or stderr as UTF-8 (or as UTF-16 straight to a
// console, which needs no code page).
#pragma once

#include <windows.h>

#include <string>

class CHostOutput {
public:
    explicit CHostOutput(DWORD stdHandle);

    void Write(const std::wstring& text);
    void Line(const std::wstring& text) { Write(text + L"\n"); }
    // A console or terminal window rather than a file or a pipe.
    bool IsConsole() const { return m_bConsole; }

    static CHostOutput& Out();
    static CHostOutput& Err();

private:
    HANDLE m_hOut;     // the process's standard handle, not owned
    bool m_bConsole;   // WriteConsoleW works on it
};

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
