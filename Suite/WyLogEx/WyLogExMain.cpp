// WyLogExMain.cpp: module entry and the single export of WyLogEx.dll.
#include <windows.h>

#include "IWyLogEx.h"
#include "LogEx.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

// The process-wide log object; the caller does not own a reference.
extern "C" IWyLogEx* __stdcall GetWyLogEx() {
    try {
        return &CLogEx::Instance();
    } catch (...) {
        return nullptr;
    }
}
