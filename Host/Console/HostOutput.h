// HostOutput.h: CHostOutput, text to stdout or stderr as UTF-8 (or as UTF-16 straight to a
// console, which needs no code page).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Utf8Text.h"

class CHostOutput {
public:
    explicit CHostOutput(DWORD stdHandle);

    void Write(const std::wstring& text);
    void Line(const std::wstring& text) { Write(text + L"\n"); }
    void Lines(const std::vector<std::wstring>& lines) {
        for (const std::wstring& line : lines) Line(line);
    }
    // A console or terminal window rather than a file or a pipe.
    bool IsConsole() const { return m_bConsole; }

    static CHostOutput& Out();
    static CHostOutput& Err();

private:
    HANDLE m_hOut;     // the process's standard handle, not owned
    bool m_bConsole;   // WriteConsoleW works on it
};
