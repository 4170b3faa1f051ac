// EngineHandle.h: CEngineHandle, the engine DLL loaded from the host's own folder and the
// ITraceItemMgr it hands out. The interface is released before the library is unloaded.
#pragma once

#include <windows.h>

#include <string>

#include "UniqueHandle.h"
#include "WyTraceClear.h"

class CEngineHandle {
public:
    CEngineHandle() : m_pMgr(nullptr), m_dwLoadError(0), m_hrGetModule(S_OK) {}
    ~CEngineHandle() { Close(); }
    CEngineHandle(const CEngineHandle&) = delete;
    CEngineHandle& operator=(const CEngineHandle&) = delete;

    // LoadLibraryW of <host folder>\WyTraceClearDll.dll, then NvGetModule(IID_ITraceItemMgr).
    // true when the interface was obtained; the steps' results stay readable either way.
    bool Open();
    void Close();

    bool IsLoaded() const { return m_module.valid(); }
    ITraceItemMgr* Mgr() const { return m_pMgr; }
    const std::wstring& Path() const { return m_strPath; }
    DWORD LoadError() const { return m_dwLoadError; }     // GetLastError of a failed load
    HRESULT GetModuleResult() const { return m_hrGetModule; }

    // Why Open() failed, as a host says it: "error 126", "NvGetModule returned 0x80004002".
    std::wstring FailureText() const;

private:
    UniqueModule m_module;
    ITraceItemMgr* m_pMgr;      // one reference owned
    std::wstring m_strPath;
    DWORD m_dwLoadError;
    HRESULT m_hrGetModule;      // E_NOTIMPL: the export is missing
};
