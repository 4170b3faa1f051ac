// LibraryLoader.h: CLibraryLoader, the load state of a library loaded at run time and shared by
// every thread: one thread searches and loads while the others wait; a load that failed is not
// searched for again until kRetryAfterMs have passed, so callers that ask for it often (an
// export call per file of a scan) pay for the search, and log its failure, once per window.
#pragma once

#include <windows.h>

class CLibraryLoader {
public:
    typedef HMODULE (*LoadFn)();       // searches and loads; null when nothing loads
    typedef DWORD(WINAPI* TickFn)();   // milliseconds, wrapping, as GetTickCount

    static const DWORD kRetryAfterMs = 10000;

    // GetTickCount through a function of this module, whose address is a constant: a loader
    // that is a static object is then ready before any constructor of another can call it.
    static DWORD WINAPI SystemTicks();

    constexpr explicit CLibraryLoader(LoadFn load, TickFn ticks = &SystemTicks)
        : m_load(load), m_ticks(ticks), m_nState(0), m_bFailed(0), m_nFailedAt(0) {}
    CLibraryLoader(const CLibraryLoader&) = delete;
    CLibraryLoader& operator=(const CLibraryLoader&) = delete;

    // The module, loading it if no load has succeeded yet and no failed one is recent; null
    // otherwise. Never throws.
    HMODULE Get();
    // The module when loaded, else null; never loads.
    HMODULE Loaded() const;
    // For tests: the tick source from now on (null: the system's).
    void SetTicks(TickFn ticks) { m_ticks = ticks ? ticks : &SystemTicks; }

private:
    HMODULE LoadNow();
    bool InFailureWindow() const;

    LoadFn m_load;
    TickFn m_ticks;
    volatile LONG m_nState;     // 0: not loaded, 1: being loaded, else the module handle
    volatile LONG m_bFailed;    // a load has failed, at m_nFailedAt
    volatile LONG m_nFailedAt;  // tick of the last failed load
};
