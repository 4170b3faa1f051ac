// IWyWin64Helper.h: the 64-bit helper object of WyCommon.dll, as both the library and the engine
// see it. The operations' order and argument counts are the contract; the engine calls only
// Initialize and CheckKey, and forwards the rest unchanged.
#pragma once

#include <windows.h>

namespace WyWin64Helper {

class IWyWin64Helper {
public:
    virtual BOOL Initialize() = 0;                                                        // 0
    virtual BOOL IsInitialized() = 0;                                                     // 1
    virtual BOOL IsWin64System() = 0;                                                     // 2
    virtual BOOL IsWoW64Process() = 0;                                                    // 3
    // File-system redirection of this thread, as Wow64DisableWow64FsRedirection and its revert.
    virtual BOOL DisableFsRedirection(PVOID* oldValue) = 0;                               // 4
    virtual BOOL RevertFsRedirection(PVOID oldValue) = 0;                                 // 5
    // Native folders (System32, Program Files) into buffer of chars; length or 0.
    virtual DWORD GetNativeSystemFolder(wchar_t* buffer, DWORD chars) = 0;               // 6
    virtual DWORD GetNativeProgramFilesFolder(wchar_t* buffer, DWORD chars) = 0;         // 7
    // KEY_WOW64_64KEY under WoW64, else 0.
    virtual DWORD GetNativeViewFlag() = 0;                                                // 8
    // TRUE when path lies in a folder the file system redirects for this process.
    virtual BOOL IsPathRedirected(const wchar_t* path) = 0;                               // 9
    virtual DWORD GetProcessorArchitecture() = 0;                                         // 10
    virtual BOOL Uninitialize() = 0;                                                      // 11
    // The registry calls below work in the native view (the 64-bit one under WoW64) and
    // return the Win32 error code.
    virtual LONG Reg64CreateKey(HKEY parent, const wchar_t* subKey, DWORD options, REGSAM access,
                              LPSECURITY_ATTRIBUTES sa, HKEY* out, DWORD* disposition) = 0;  // 12
    virtual LONG Reg64CloseKey(HKEY key) = 0;                                               // 13
    virtual LONG Reg64DeleteKey(HKEY parent, const wchar_t* subKey) = 0;                    // 14
    virtual LONG Reg64DeleteValue(HKEY parent, const wchar_t* subKey, const wchar_t* name) = 0;  // 15
    virtual LONG Reg64EnumValue(HKEY parent, const wchar_t* subKey, DWORD index, wchar_t* name,
                              DWORD* nameChars, DWORD* type, BYTE* data, DWORD* bytes,
                              DWORD* valueCount) = 0;                                     // 16
    virtual BOOL Reg64IsKeyExist(HKEY parent, const wchar_t* subKey) = 0;                      // 17
    virtual LONG Reg64OpenKey(HKEY parent, const wchar_t* subKey, DWORD options,
                            REGSAM access, HKEY* out) = 0;                                // 18
    virtual LONG Reg64SetString(HKEY key, const wchar_t* name, const wchar_t* text) = 0;    // 19
    // TRUE when the key needs no look in the 64-bit view: no WoW64, or both views of it are
    // one key. FALSE when its 32-bit and 64-bit views are different keys.
    virtual BOOL CheckKey(HKEY root, const wchar_t* subKey) = 0;                          // 20

protected:
    ~IWyWin64Helper() = default;  // released through DestroyWin64Helper only
};

// What the library hands out is always of this class; the engine checks an object against it
// before it calls one.
class CWyWin64HelperImp : public IWyWin64Helper {
protected:
    ~CWyWin64HelperImp() = default;
};

}  // namespace WyWin64Helper
