// ComRefCount.h: IUnknown's counting for the suite's process-wide objects, which are never
// freed: a holder may release one during process exit, after the library's statics are gone.
#pragma once

#include <windows.h>

// Implements AddRef and Release of Interface for an object that lives until the process ends.
// The count never drops below 0 (an extra Release must not wrap it around) and reaching 0
// frees nothing. The derived class answers QueryInterface.
template <typename Interface>
class CComRefCount : public Interface {
public:
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&m_nRef));
    }

    ULONG STDMETHODCALLTYPE Release() override {
        for (;;) {
            LONG current = m_nRef;
            if (current <= 0) return 0;
            if (InterlockedCompareExchange(&m_nRef, current - 1, current) == current)
                return static_cast<ULONG>(current - 1);
        }
    }

protected:
    CComRefCount() : m_nRef(0) {}
    ~CComRefCount() = default;

private:
    volatile LONG m_nRef;
};
