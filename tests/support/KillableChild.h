// KillableChild.h: a child process that a test ends abruptly, as a crash would: it is started,
// waited for until it says (by a marker file) that it reached the moment of interest, and then
// terminated without a chance to clean up.
#pragma once

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

namespace WyTest {

class CKillableChild {
public:
    CKillableChild() = default;
    ~CKillableChild() { Kill(); }
    CKillableChild(const CKillableChild&) = delete;
    CKillableChild& operator=(const CKillableChild&) = delete;

    // commandLine: the program (quoted as needed) and its arguments.
    bool Start(const std::wstring& commandLine);
    // Waits until the marker file exists, or the child ended, or the time is up.
    bool WaitForMarker(const std::wstring& marker, DWORD timeoutMs = 30000);
    // Terminates the child and waits until it is gone; its handles are then closed.
    void Kill();
    // The child's exit code once it ended by itself; STILL_ACTIVE while it runs.
    DWORD ExitCode() const;

private:
    UniqueHandle m_process;
};

}  // namespace WyTest
