// CommonConfig.cpp: configuration values by name (see CommonConfig.h).
#include "CommonConfig.h"

#include <vector>

#include "ProductRegistry.h"
#include "UniqueHandle.h"

CCommonConfig::CCommonConfig() : m_nRef(1) {}
CCommonConfig::~CCommonConfig() {}

HRESULT STDMETHODCALLTYPE CCommonConfig::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CCommonConfig::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_nRef));
}

ULONG STDMETHODCALLTYPE CCommonConfig::Release() {
    LONG left = InterlockedDecrement(&m_nRef);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

BOOL STDMETHODCALLTYPE CCommonConfig::ReadValue(const wchar_t* name, void* buffer, DWORD bytes,
                                                DWORD) {
    if (!name || !buffer) return FALSE;
    UniqueKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, WyRegistry::kConfigKey, 0, KEY_QUERY_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return FALSE;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS ||
        size > bytes)
        return FALSE;
    // Read into a copy first: a failed read leaves the caller's preset bytes as they were.
    std::vector<BYTE> data(size ? size : 1);
    if (RegQueryValueExW(key.get(), name, nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS ||
        size > bytes)
        return FALSE;
    memcpy(buffer, data.data(), size);
    return TRUE;
}
