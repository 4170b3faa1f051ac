// CommonConfig.h: CCommonConfig, the suite's configuration values under
// HKCU\Software\Halvorn\Sweepkit\Config, read by name.
#pragma once

#include "IWyCommonConfig.h"

class CCommonConfig : public IWyCommonConfig {
public:
    CCommonConfig();
    virtual ~CCommonConfig();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    BOOL STDMETHODCALLTYPE ReadValue(const wchar_t* name, void* buffer, DWORD bytes,
                                     DWORD flags) override;

private:
    volatile LONG m_nRef;
};

