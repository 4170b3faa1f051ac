// EngineHandle.cpp: CEngineHandle.
#include "EngineHandle.h"

#include <cwchar>

#include "HostPaths.h"

bool CEngineHandle::Open() {
    Close();
    m_strPath = WyHostPaths::ExeFolder() + L"\\WyTraceClearDll.dll";
    m_module.reset(::LoadLibraryW(m_strPath.c_str()));
    if (!m_module) {
        m_dwLoadError = ::GetLastError();
        return false;
    }
    auto getModule = reinterpret_cast<PFN_NvGetModule>(
        reinterpret_cast<void*>(::GetProcAddress(m_module.get(), "NvGetModule")));
    if (!getModule) {
        m_hrGetModule = E_NOTIMPL;
        return false;
    }
    void* mgr = nullptr;
    m_hrGetModule = getModule(IID_ITraceItemMgr, &mgr);
    if (m_hrGetModule != S_OK || !mgr) return false;
    m_pMgr = static_cast<ITraceItemMgr*>(mgr);
    return true;
}

void CEngineHandle::Close() {
    if (m_pMgr) {
        m_pMgr->Release();
        m_pMgr = nullptr;
    }
    m_module.Close();
    m_dwLoadError = 0;
    m_hrGetModule = S_OK;
}

std::wstring CEngineHandle::FailureText() const {
    wchar_t text[64];
    if (!IsLoaded())
        swprintf(text, 64, L"error %lu", m_dwLoadError);
    else
        swprintf(text, 64, L"NvGetModule returned 0x%08lX", static_cast<unsigned long>(m_hrGetModule));
    return text;
}
