// TestSupport.h: fixtures shared by the test executables: a fresh temporary folder, a scratch
// registry key, files, and running a child process with its output captured.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "UniqueHandle.h"

namespace WyTest {

// A new, empty folder under %TEMP%, removed with everything in it on destruction.
class TempDir {
public:
    explicit TempDir(const wchar_t* tag = L"wy");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& path() const { return m_path; }
    // path() + "\" + relative
    std::wstring operator/(const std::wstring& relative) const;

private:
    std::wstring m_path;
};

// A scratch key HKCU\Software\WyTraceTests\<unique>, deleted first and last.
class ScratchKey {
public:
    explicit ScratchKey(const wchar_t* tag = L"key");
    ~ScratchKey();
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    const std::wstring& subKey() const { return m_subKey; }          // below HKCU
    std::wstring fullPath() const { return L"HKEY_CURRENT_USER\\" + m_subKey; }
    HKEY key() const { return m_key; }

private:
    std::wstring m_subKey;
    HKEY m_key;
};

// A name unique across the test processes that run at the same time.
std::wstring UniqueName(const wchar_t* tag);

// Deletes a folder tree; missing is success.
bool RemoveTree(const std::wstring& path);
// Creates the file (and its folders) with the given bytes.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool ReadFileBytes(const std::wstring& path, std::string* bytes);
bool FileExists(const std::wstring& path);

// A handle of our own to wait on a thread or process, which outlives the owner's handle.
UniqueHandle DuplicateForWait(HANDLE handle);

// The SID of the process's user as the system writes it ("S-1-5-21-..."), read from the process
// token; empty when it cannot be had.
std::wstring CurrentUserSidText();

// Folder of the running test executable (build/bin), without a trailing backslash.
std::wstring ExeFolder();

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

struct ProcessResult {
    bool started = false;
    DWORD exitCode = 0;
    bool timedOut = false;
    std::string output;  // stdout and stderr together
};
// Runs commandLine (first token: the exe path, quoted as needed) with cwd (empty: inherit),
// feeding input to its stdin, and waits up to timeoutMs.
ProcessResult RunProcess(const std::wstring& commandLine, const std::wstring& cwd = L"",
                         const std::string& input = "", DWORD timeoutMs = 60000);

}  // namespace WyTest
