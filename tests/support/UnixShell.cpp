// UnixShell.cpp: Unix paths and shell commands from inside a Wine process (see UnixShell.h).
#include "support/UnixShell.h"

#include <stdlib.h>

#include "support/TestSupport.h"

namespace WyTest {

std::string UnixPathOf(const std::wstring& windowsPath) {
    typedef char*(CDECL * UnixNameFn)(const wchar_t*);
    auto fn = reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    // The export is Wine's own; on Windows the lookup gives null and the path comes back empty.
    if (!fn) return std::string();
    char* name = fn(windowsPath.c_str());
    if (!name) return std::string();
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);  // Wine hands it out from the process heap
    return result;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so each one closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool UnixShellRun::Start(const std::string& script) {
    const std::wstring scriptFile = m_dir / L"run.sh";
    const std::string unixMarker = UnixPathOf(m_dir / L"status");
    const std::string unixScript = UnixPathOf(scriptFile);
    if (unixMarker.empty() || unixScript.empty()) return false;
    const std::string body = "(\n" + script + "\n)\necho $? > " + ShellQuote(unixMarker) +
                             ".tmp && mv " + ShellQuote(unixMarker) + ".tmp " +
                             ShellQuote(unixMarker) + "\n";
    if (!WriteFileBytes(scriptFile, body)) return false;
    DeleteFileW((m_dir / L"status").c_str());  // a run before this one's

    std::wstring command = L"/bin/sh \"" + FromUtf8(unixScript) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        return false;
    }
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
    return true;
}

bool UnixShellRun::Wait(int* status, DWORD timeoutMs) {
    const std::wstring marker = m_dir / L"status";
    const DWORD start = GetTickCount();
    while (!FileExists(marker)) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    std::string text;
    if (!ReadFileBytes(marker, &text)) return false;
    *status = atoi(text.c_str());
    return true;
}

bool RunUnixShell(const std::string& script, int* status, DWORD timeoutMs) {
    UnixShellRun run;
    return run.Start(script) && run.Wait(status, timeoutMs);
}

}  // namespace WyTest
