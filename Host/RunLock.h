// RunLock.h: CRunLock, one scan or clean at a time per user. A named mutex in the namespace of
// the user's logon session, named after the user's SID and open to that user alone: a second
// run of the same user waits for the first (and says so), or does not wait; other users are
// not held up. Released when the object goes, or when the process ends.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "UniqueHandle.h"

class CRunLock {
public:
    enum class Pass { kScan, kClean };
    enum class Result {
        kTaken,    // this run holds the lock
        kBusy,     // another run holds it and wait was false
        kStopped,  // stop was set while waiting
        kFailed,   // the lock could not be made or opened (Error() says why)
    };

    CRunLock() = default;
    ~CRunLock();
    CRunLock(const CRunLock&) = delete;
    CRunLock& operator=(const CRunLock&) = delete;

    // Takes the lock for a pass. When another run holds it: kBusy at once without wait, else
    // says (through say) "another clean is running; waiting" (or scan) and waits until it is
    // free, or until stop (may be null) is set. A lock its holder left by ending is taken.
    Result Take(Pass pass, bool wait, HANDLE stop, const std::function<void(const std::wstring&)>& say);
    DWORD Error() const { return m_dwError; }
    // "another clean is running" or "another scan is running": who holds the lock now.
    static std::wstring Holder();
    // The mutex's name: "Local\WyTraceClear.Run.<user SID>"; empty when the SID is unknown.
    static std::wstring MutexName();

private:
    UniqueHandle m_mutex;
    UniqueHandle m_cleanMark;  // exists while the holder is a clean: what waiters are told
    bool m_bOwned = false;
    DWORD m_dwError = ERROR_SUCCESS;
};
