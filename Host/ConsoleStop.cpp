// ConsoleStop.cpp: CConsoleStop. Ctrl+C arrives on a thread of its own; the handler only sets
// the event, which the waiting thread picks up.
#include "ConsoleStop.h"

namespace {

HANDLE StopEvent() {
    static HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);  // lives with the process
    return event;
}

BOOL WINAPI OnConsoleCtrl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    ::SetEvent(StopEvent());
    return TRUE;
}

}  // namespace

CConsoleStop::CConsoleStop() {
    StopEvent();  // made before the handler can need it
    ::SetConsoleCtrlHandler(OnConsoleCtrl, TRUE);
}

CConsoleStop::~CConsoleStop() { ::SetConsoleCtrlHandler(OnConsoleCtrl, FALSE); }

HANDLE CConsoleStop::Event() const { return StopEvent(); }

bool CConsoleStop::Requested() const {
    return ::WaitForSingleObject(StopEvent(), 0) == WAIT_OBJECT_0;
}

void CConsoleStop::Clear() { ::ResetEvent(StopEvent()); }
