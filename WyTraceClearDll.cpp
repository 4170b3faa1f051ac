// WyTraceClearDll.cpp: the DLL's entry and its one export; the engine itself is a static library.
#include <windows.h>

#include <new>

#include "NoThrow.h"
#include "TraceMgr/TraceItemMgr.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

// A member that cannot be built fails the call as a manager that cannot be had would.
extern "C" HRESULT __stdcall NvGetModule(REFIID riid, void** ppv) {
    return NoThrow<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        CTraceItemMgr* mgr = new (std::nothrow) CTraceItemMgr();
        if (!mgr) return E_OUTOFMEMORY;
        HRESULT hr = mgr->AsHostInterface()->QueryInterface(riid, ppv);
        if (hr != S_OK) {
            delete mgr;
            return hr;
        }
        return S_OK;
    });
}
