// BThread.h: CBThread, a base class owning one worker thread and its pause gate. The derived
// class supplies the body; the owner starts, pauses, resumes and stops it cooperatively, and a
// body that does not stop within m_dwStopTimeout is ended by force.
#pragma once

#include <windows.h>

#include "TraceMgr/NvEvent.h"

class CBThread {
public:
    enum State { kCreated = 0, kRunning = 2, kSuspended = 3, kFinished = 4 };

    CBThread();
    virtual ~CBThread();
    CBThread(const CBThread&) = delete;
    CBThread& operator=(const CBThread&) = delete;

    virtual unsigned ThreadMemberFunc() = 0;
    virtual void Suspend();
    // Same calling convention as ITraceItemMgr::Resume: the manager's Resume overrides both.
    virtual void STDMETHODCALLTYPE Resume();
    virtual void Stop();

    BOOL Start();
    void StopAndClose();

    int GetState();

protected:
    // The worker thread exists and has not ended. Judged from the thread itself: right after
    // Start the state still tells of the previous run until the new thread sets it.
    bool IsThreadAlive() const;
    static unsigned __stdcall ThreadProc(void* self);
    void SetState(int state);
    // Which Stop asks a thread to end: a derived class's (which may wait) or the base's alone.
    enum class StopCall { kOverride, kBaseOnly };
    // Ends a previous thread: stop request, bounded wait, forced end; then closes the handle.
    void EndThread(StopCall stop);

    volatile BOOL m_bStop;       // a stop was requested; the body polls it
    NvEvent m_event;             // the pause gate
    HANDLE m_hThread;            // null when there is no worker
    unsigned m_dwThreadId;
    DWORD m_dwStopTimeout;       // ms to wait for a stopping worker before TerminateThread
    int m_nState;                // guarded by m_cs
    CRITICAL_SECTION m_cs;
};
