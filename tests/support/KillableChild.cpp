// KillableChild.cpp: a child process ended abruptly (see KillableChild.h).
#include "support/KillableChild.h"

#include "support/TestSupport.h"

namespace WyTest {

bool CKillableChild::Start(const std::wstring& commandLine) {
    Kill();
    std::wstring command = commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return false;
    CloseHandle(info.hThread);
    m_process.reset(info.hProcess);
    return true;
}

bool CKillableChild::WaitForMarker(const std::wstring& marker, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!FileExists(marker)) {
        if (!m_process || WaitForSingleObject(m_process.get(), 0) == WAIT_OBJECT_0) return false;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

void CKillableChild::Kill() {
    if (!m_process) return;
    TerminateProcess(m_process.get(), 9);
    WaitForSingleObject(m_process.get(), 30000);
    m_process.Close();
}

DWORD CKillableChild::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (m_process) GetExitCodeProcess(m_process.get(), &code);
    return code;
}

}  // namespace WyTest
