// WyWin64Helper.h: the engine's holder of WyCommon.dll's 64-bit helper object, and the one
// question the engine asks of it: whether a registry key must also be looked at in the 64-bit
// view.
#pragma once

#include <windows.h>

#include "IWyWin64Helper.h"

namespace WyWin64Helper {

// Owns one library object from CreateWin64Helper and hands it back to DestroyWin64Helper. Each
// operation forwards to the object's operation of the same name; without an object (library or
// export missing, null result, or an object not of the library's class) it returns 0. It owns
// the object and so is not copied.
class CWyWin64Helper {
public:
    CWyWin64Helper();
    virtual ~CWyWin64Helper();
    CWyWin64Helper(const CWyWin64Helper&) = delete;
    CWyWin64Helper& operator=(const CWyWin64Helper&) = delete;

    virtual BOOL Initialize();
    virtual BOOL IsInitialized();
    virtual BOOL IsWin64System();
    virtual BOOL IsWoW64Process();
    virtual BOOL DisableFsRedirection(PVOID* oldValue);
    virtual BOOL RevertFsRedirection(PVOID oldValue);
    virtual DWORD GetNativeSystemFolder(wchar_t* buffer, DWORD chars);
    virtual DWORD GetNativeProgramFilesFolder(wchar_t* buffer, DWORD chars);
    virtual DWORD GetNativeViewFlag();
    virtual BOOL IsPathRedirected(const wchar_t* path);
    virtual DWORD GetProcessorArchitecture();
    virtual BOOL Uninitialize();
    virtual LONG Reg64CreateKey(HKEY parent, const wchar_t* subKey, DWORD options, REGSAM access,
                              LPSECURITY_ATTRIBUTES sa, HKEY* out, DWORD* disposition);
    virtual LONG Reg64CloseKey(HKEY key);
    virtual LONG Reg64DeleteKey(HKEY parent, const wchar_t* subKey);
    virtual LONG Reg64DeleteValue(HKEY parent, const wchar_t* subKey, const wchar_t* name);
    virtual LONG Reg64EnumValue(HKEY parent, const wchar_t* subKey, DWORD index, wchar_t* name,
                              DWORD* nameChars, DWORD* type, BYTE* data, DWORD* bytes,
                              DWORD* valueCount);
    virtual BOOL Reg64IsKeyExist(HKEY parent, const wchar_t* subKey);
    virtual LONG Reg64OpenKey(HKEY parent, const wchar_t* subKey, DWORD options, REGSAM access,
                            HKEY* out);
    virtual LONG Reg64SetString(HKEY key, const wchar_t* name, const wchar_t* text);
    virtual BOOL CheckKey(HKEY root, const wchar_t* subKey);

private:
    // The held object as the library's class, or null when it is not one.
    CWyWin64HelperImp* Imp() const;

    IWyWin64Helper* m_pWyWin64Helper;
};

}  // namespace WyWin64Helper

// keyPath: "ROOT\sub\key". On TRUE, *state holds CheckKey's answer for the key (FALSE when there
// is no helper object); on FALSE (malformed path, unknown root, HKEY_CLASSES_ROOT) *state is
// untouched.
BOOL QueryWin64KeyState(const wchar_t* keyPath, BOOL* state);
