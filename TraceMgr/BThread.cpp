// BThread.cpp: CBThread, one worker thread with a cooperative pause gate and a stop request,
// ended by force when it does not stop within m_dwStopTimeout.
#include "TraceMgr/BThread.h"

#include <process.h>

#include "CritSecLock.h"
#include "NoThrow.h"

CBThread::CBThread()
    : m_bStop(FALSE),
      m_hThread(nullptr),
      m_dwThreadId(0),
      m_dwStopTimeout(5000),
      m_nState(kCreated) {
    // Auto-reset and signalled: a body passes the gate until Suspend resets it.
    m_event.m_hEvent = ::CreateEventW(nullptr, FALSE, TRUE, nullptr);
    m_event.m_bReset = FALSE;
    ::SetEvent(m_event.m_hEvent);
    ::InitializeCriticalSection(&m_cs);
}

CBThread::~CBThread() {
    // The base Stop: a derived class's Stop may wait without limit, and this path must end.
    EndThread(StopCall::kBaseOnly);
    ::DeleteCriticalSection(&m_cs);
}

BOOL CBThread::Start() {
    EndThread(StopCall::kOverride);
    m_dwThreadId = 0;
    m_bStop = FALSE;
    m_event.m_bReset = FALSE;
    ::SetEvent(m_event.m_hEvent);
    m_hThread = reinterpret_cast<HANDLE>(
        ::_beginthreadex(nullptr, 0, &CBThread::ThreadProc, this, 0, &m_dwThreadId));
    return m_hThread != nullptr;
}

void CBThread::StopAndClose() {
    EndThread(StopCall::kOverride);
}

void CBThread::EndThread(StopCall stop) {
    if (!m_hThread) return;
    // Also when the body has returned but ThreadProc is still leaving m_cs: the owner may free
    // this object right after.
    if (IsThreadAlive()) {
        if (stop == StopCall::kOverride)
            Stop();
        else
            CBThread::Stop();
        if (::WaitForSingleObject(m_hThread, m_dwStopTimeout) != WAIT_OBJECT_0 &&
            ::TerminateThread(m_hThread, 0)) {
            // TerminateThread only queues the end; the thread may still run for a moment.
            ::WaitForSingleObject(m_hThread, INFINITE);
        }
    }
    ::CloseHandle(m_hThread);
    m_hThread = nullptr;
}

unsigned __stdcall CBThread::ThreadProc(void* self) {
    CBThread* thread = static_cast<CBThread*>(self);
    thread->SetState(kRunning);
    // Nothing leaves the worker: an escaping exception would end the whole process.
    NoThrow([thread] { thread->ThreadMemberFunc(); });
    thread->SetState(kFinished);
    return 0;
}

void CBThread::Suspend() {
    m_event.m_bReset = TRUE;
    ::ResetEvent(m_event.m_hEvent);
    SetState(kSuspended);
}

void STDMETHODCALLTYPE CBThread::Resume() {
    m_event.m_bReset = FALSE;
    ::SetEvent(m_event.m_hEvent);
    SetState(kRunning);
}

void CBThread::Stop() {
    m_bStop = TRUE;
    // A paused body must wake to see the request.
    if (m_event.m_bReset) Resume();
}

bool CBThread::IsThreadAlive() const {
    return m_hThread && ::WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT;
}

int CBThread::GetState() {
    CCritSecLock lock(m_cs);
    return m_nState;
}

void CBThread::SetState(int state) {
    CCritSecLock lock(m_cs);
    m_nState = state;
}
