// UnixShell.h: what the tests that make links need from the Unix side of Wine: Unix paths of Windows
// paths, and shell commands (symbolic links, a child run under another time zone).
#pragma once

#include <windows.h>

#include <string>

namespace WyTest {

// The Unix path of a Windows path (Wine's own mapping); empty when it cannot be had.
std::string UnixPathOf(const std::wstring& windowsPath);

// Quotes text for /bin/sh (single quotes).
std::string ShellQuote(const std::string& text);

// Runs script with /bin/sh and waits for it up to timeoutMs; TRUE when it finished, with its
// exit status in *status. A Unix child of Wine gives no waitable handle, so the script's end is
// seen through a marker file it writes last.
bool RunUnixShell(const std::string& script, int* status, DWORD timeoutMs = 60000);

}  // namespace WyTest
