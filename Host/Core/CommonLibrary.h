// CommonLibrary.h: CCommonLibrary, the suite's WyCommon.dll beside the host, loaded by full path,
// with its exports resolved by name (signatures from WyCommonApi.h).
#pragma once

#include <windows.h>

#include "UniqueHandle.h"

class CCommonLibrary {
public:
    CCommonLibrary();
    CCommonLibrary(const CCommonLibrary&) = delete;
    CCommonLibrary& operator=(const CCommonLibrary&) = delete;

    // The export, or null when the library or the export is missing.
    template <typename Fn>
    Fn* Get(const char* name) const {
        return m_module ? reinterpret_cast<Fn*>(reinterpret_cast<void*>(
                              GetProcAddress(m_module.get(), name)))
                        : nullptr;
    }

private:
    UniqueModule m_module;
};
