// LogExHolder.h: the process's one link to WyLogEx.dll: the library's log object, whether a
// fault inside it has turned logging off, and the names handed over with each line.
#pragma once

#include <windows.h>

#include "IWyLogEx.h"

class LogExHolder {
public:
    IWyLogEx* m_pLog;         // the library's log object, null when none
    BOOL m_bBroken;           // a call into the library faulted: nothing more is sent to it
    wchar_t m_szModule[32];   // file name of the module holding this code, cut to 31 characters
    wchar_t m_szDir[MAX_PATH];  // folder the library came from; also holds "LastException.dat"

    // Looks for the library in the host executable's folder, then in the install folder, and
    // initialises its log object. Nothing is reported when it is missing.
    void Build();
    // Build() with the given host folder and install folder (null: read the install folder
    // from the registry when it is needed).
    void BuildFrom(const wchar_t* hostFolder, const wchar_t* installFolder);

    // Both return at once (not enabled) without a log object or once a call has faulted.
    BOOL IsLevelEnabled(DWORD level);
    void Write(const LogExRecord* record);

    // What a fault inside the library gets: EXCEPTION_CONTINUE_SEARCH to pass it on to the
    // process's crash handling, EXCEPTION_EXECUTE_HANDLER to swallow it. Under a debugger the
    // first six faults counted in debuggerFaults are passed on; otherwise one fault per 12
    // hours is, as stamped (time now, in seconds since 1970) in "LastException.dat" in folder
    // (empty: the host executable's folder).
    static LONG DecideFault(bool debuggerAttached, LONG& debuggerFaults, const wchar_t* folder,
                            LONGLONG now);
    // Seconds since 1970, UTC.
    static LONGLONG CurrentTime();

private:
    bool TryLoadFromDir();
    void SetModuleName();
    void Init();
    LONG OnFault();
    template <typename Call>
    bool CallLibrary(Call&& call);
};

// The holder, built on first use by one thread; the caller's last-error value is kept.
LogExHolder* GetLogHolder();
