// CritSecLock.h: scoped ownership of a CRITICAL_SECTION that some other object owns.
#pragma once

#include <windows.h>

class CCritSecLock {
public:
    explicit CCritSecLock(CRITICAL_SECTION& cs) : m_cs(cs) { ::EnterCriticalSection(&m_cs); }
    ~CCritSecLock() { ::LeaveCriticalSection(&m_cs); }
    CCritSecLock(const CCritSecLock&) = delete;
    CCritSecLock& operator=(const CCritSecLock&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};
