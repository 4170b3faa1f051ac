// HostOutput.cpp: CHostOutput.
#include "HostOutput.h"

CHostOutput::CHostOutput(DWORD stdHandle) : m_hOut(::GetStdHandle(stdHandle)), m_bConsole(false) {
    DWORD mode = 0;
    m_bConsole = m_hOut && m_hOut != INVALID_HANDLE_VALUE && ::GetConsoleMode(m_hOut, &mode);
}

void CHostOutput::Write(const std::wstring& text) {
    if (!m_hOut || m_hOut == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD done = 0;
    if (m_bConsole) {
        ::WriteConsoleW(m_hOut, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
        return;
    }
    std::string bytes = ToUtf8(text);
    ::WriteFile(m_hOut, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

CHostOutput& CHostOutput::Out() {
    static CHostOutput out(STD_OUTPUT_HANDLE);
    return out;
}

CHostOutput& CHostOutput::Err() {
    static CHostOutput err(STD_ERROR_HANDLE);
    return err;
}
