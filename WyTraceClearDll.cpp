// WyTraceClearDll.cpp: the DLL's entry and its one export; the engine itself is a static library.
#include <windows.h>

#include <new>

#include "TraceMgr/TraceItemMgr.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

extern "C" HRESULT __stdcall NvGetModule(REFIID riid, void** ppv) {
    try {
        CTraceItemMgr* mgr = new (std::nothrow) CTraceItemMgr();
        if (!mgr) return E_OUTOFMEMORY;
        HRESULT hr = mgr->AsHostInterface()->QueryInterface(riid, ppv);
        if (hr != S_OK) {
            delete mgr;
            return hr;
        }
        return S_OK;
    } catch (...) {
        // A member that could not be built: nothing may cross into the host.
        return E_OUTOFMEMORY;
    }
}
