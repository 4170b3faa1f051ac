// IWyCommonConfig.h: the common configuration object of WyCommon.dll
// (WyCreateCommonConfig / WyDestroyCommonConfig). Slot 3 reads one named value of the suite's
// configuration (HKCU\Software\Halvorn\Sweepkit\Config). Slot positions are part of the
// contract.
#pragma once

#include <windows.h>
#include <unknwn.h>

class IWyCommonConfig : public IUnknown {
public:
    // Copies the value's bytes into buffer when the value exists and fits in bytes; the rest of
    // the buffer is left as it was. A text value comes as UTF-16 with its terminator.
    virtual BOOL STDMETHODCALLTYPE ReadValue(const wchar_t* name, void* buffer, DWORD bytes,
                                             DWORD flags) = 0;  // 3
};
