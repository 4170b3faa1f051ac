// LogFileWriter.h: where log lines go. The file is <dir>\Log\WyLogEx.log, shared by every
// process that logs into the same folder; a named mutex keeps their lines whole. When the file
// passes kRotateBytes it becomes WyLogEx.1.log (replacing an older one) and a new file starts.
#pragma once

#include <windows.h>

#include <string>

#include "NamedMutex.h"

class CLogFileWriter {
public:
    static const wchar_t kLogFolder[];  // "Log"
    static const wchar_t kFileName[];   // "WyLogEx.log"
    static const wchar_t kOldFileName[];  // "WyLogEx.1.log"
    static const LONGLONG kRotateBytes = 4 * 1024 * 1024;

    CLogFileWriter() = default;
    CLogFileWriter(const CLogFileWriter&) = delete;
    CLogFileWriter& operator=(const CLogFileWriter&) = delete;

    // Opens the mutex mutexName (see CNamedMutex for "Global\") and creates dir\Log. False when
    // either fails; the writer is then closed.
    bool Open(const wchar_t* mutexName, const wchar_t* dir);
    void Close();
    bool IsOpen() const { return m_mutex.IsOpen() && !m_strPath.empty(); }
    const std::wstring& Path() const { return m_strPath; }

    // Appends one line (UTF-8 bytes) under the mutex; false when the line was dropped.
    bool Append(const std::string& line);

private:
    HANDLE OpenForAppend() const;

    std::wstring m_strPath;     // the log file, empty while closed
    std::wstring m_strOldPath;  // the rotated file beside it
    CNamedMutex m_mutex;
};
