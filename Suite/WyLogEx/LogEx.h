// LogEx.h: the process-wide log object of WyLogEx.dll. Init names the mutex shared by every
// writing process and the folder whose "Log" subfolder holds WyLogEx.log (CLogFileWriter);
// until then, and after UnInit, Write does nothing. The level threshold comes from the
// per-user setting "LogLevel" (default 5, TRACE), read at start-up and at each Init, and may
// be changed with SetLevel. Every method may be called from any thread.
#pragma once

#include <windows.h>

#include "ComRefCount.h"
#include "IWyLogEx.h"
#include "LogFileWriter.h"

class CLogEx : public CComRefCount<IWyLogEx> {
public:
    // The one object; never destroyed, since holders may still log during process exit.
    static CLogEx& Instance();

    // IUnknown (counting in CComRefCount: the object is not counted away).
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;

    // name: the mutex ("Global\..." falls back to the session's namespace); dir: the folder
    // under which "Log" is created. A second Init replaces the first; a failed one leaves the
    // object closed.
    BOOL STDMETHODCALLTYPE Init(const wchar_t* name, const wchar_t* dir) override;
    void STDMETHODCALLTYPE UnInit() override;
    void STDMETHODCALLTYPE SetLevel(DWORD level) override;
    DWORD STDMETHODCALLTYPE GetLevel() override;
    // level != 0 and level <= threshold.
    BOOL STDMETHODCALLTYPE IsLevelEnabled(DWORD level) override;
    // Ignores records whose size is not 44, whose level is unknown or not enabled.
    void STDMETHODCALLTYPE Write(const LogExRecord* record) override;

private:
    CLogEx();
    ~CLogEx() = delete;

    static DWORD ReadLevelSetting();

    volatile LONG m_nLevel;       // the threshold
    CRITICAL_SECTION m_csWriter;  // guards m_writer against Init/UnInit during a write
    CLogFileWriter m_writer;
};
