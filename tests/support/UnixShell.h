// UnixShell.h: what the tests that make links need from the Unix side of Wine: Unix paths of Windows
// paths, and shell commands (symbolic links, a child run under another time zone).
#pragma once

#include <windows.h>

#include <string>

#include "support/TestSupport.h"

namespace WyTest {

// The Unix path of a Windows path (Wine's own mapping); empty when it cannot be had.
std::string UnixPathOf(const std::wstring& windowsPath);

// Quotes text for /bin/sh (single quotes).
std::string ShellQuote(const std::string& text);

// A script run with /bin/sh beside the test. A Unix child of Wine gives no waitable handle, so
// the script's end is seen through a marker file it writes last.
class UnixShellRun {
public:
    UnixShellRun() : m_dir(L"sh") {}
    // FALSE when the script could not be started.
    bool Start(const std::string& script);
    // Waits for the script up to timeoutMs; TRUE when it finished, with its exit status in
    // *status.
    bool Wait(int* status, DWORD timeoutMs = 60000);

private:
    TempDir m_dir;
};

// Runs script with /bin/sh and waits for it up to timeoutMs; TRUE when it finished, with its
// exit status in *status.
bool RunUnixShell(const std::string& script, int* status, DWORD timeoutMs = 60000);

}  // namespace WyTest
