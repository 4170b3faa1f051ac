// NamedMutex.h: a mutex shared by name between the processes of the suite. Used by both
// run-time libraries, through the suite's shared library.
#pragma once

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

class CNamedMutex {
public:
    CNamedMutex() = default;
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // Creates or opens the mutex. A "Global\" name that this session may not create or open
    // falls back to the same name in the session's own namespace. False leaves it closed.
    bool Open(const std::wstring& name);
    void Close() { m_mutex.Close(); }
    bool IsOpen() const { return m_mutex.valid(); }

    // Waits up to timeoutMs; a mutex abandoned by a dead owner is ours all the same.
    bool Lock(DWORD timeoutMs);
    void Unlock();

    // Holds the mutex for a scope when Lock succeeded; owns() tells whether it did.
    class Scoped {
    public:
        Scoped(CNamedMutex& mutex, DWORD timeoutMs)
            : m_mutex(mutex), m_bOwned(mutex.Lock(timeoutMs)) {}
        ~Scoped() {
            if (m_bOwned) m_mutex.Unlock();
        }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;
        bool owns() const { return m_bOwned; }

    private:
        CNamedMutex& m_mutex;
        bool m_bOwned;
    };

private:
    UniqueHandle m_mutex;
};
