// ConsoleStop.h: CConsoleStop, Ctrl+C as a request to stop. While one lives, Ctrl+C and
// Ctrl+Break set its event instead of ending the process; the run that waits on the event stops
// the engine (or its wait for the run lock) the way the desktop app's Stop button does.
#pragma once

#include <windows.h>

class CConsoleStop {
public:
    CConsoleStop();
    ~CConsoleStop();
    CConsoleStop(const CConsoleStop&) = delete;
    CConsoleStop& operator=(const CConsoleStop&) = delete;

    // Set by Ctrl+C (manual reset, shared by every CConsoleStop of the process).
    HANDLE Event() const;
    // Whether Ctrl+C came since the last Clear.
    bool Requested() const;
    void Clear();
};
