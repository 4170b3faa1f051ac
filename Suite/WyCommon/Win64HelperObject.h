// Win64HelperObject.h: the library's 64-bit helper object, handed out by CreateWin64Helper.
// It answers questions about WoW64 (file-system and registry redirection) for this process,
// and whether a registry key has two views that are different keys.
#pragma once

#include "IWyWin64Helper.h"

class CWin64HelperObject final : public WyWin64Helper::CWyWin64HelperImp {
public:
    CWin64HelperObject();
    ~CWin64HelperObject() = default;
    CWin64HelperObject(const CWin64HelperObject&) = delete;
    CWin64HelperObject& operator=(const CWin64HelperObject&) = delete;

    BOOL Initialize() override;
    BOOL IsInitialized() override;
    BOOL IsWin64System() override;
    BOOL IsWoW64Process() override;
    BOOL DisableFsRedirection(PVOID* oldValue) override;
    BOOL RevertFsRedirection(PVOID oldValue) override;
    DWORD GetNativeSystemFolder(wchar_t* buffer, DWORD chars) override;
    DWORD GetNativeProgramFilesFolder(wchar_t* buffer, DWORD chars) override;
    DWORD GetNativeViewFlag() override;
    BOOL IsPathRedirected(const wchar_t* path) override;
    DWORD GetProcessorArchitecture() override;
    BOOL Uninitialize() override;
    LONG Reg64CreateKey(HKEY parent, const wchar_t* subKey, DWORD options, REGSAM access,
                      LPSECURITY_ATTRIBUTES sa, HKEY* out, DWORD* disposition) override;
    LONG Reg64CloseKey(HKEY key) override;
    LONG Reg64DeleteKey(HKEY parent, const wchar_t* subKey) override;
    LONG Reg64DeleteValue(HKEY parent, const wchar_t* subKey, const wchar_t* name) override;
    LONG Reg64EnumValue(HKEY parent, const wchar_t* subKey, DWORD index, wchar_t* name,
                      DWORD* nameChars, DWORD* type, BYTE* data, DWORD* bytes,
                      DWORD* valueCount) override;
    BOOL Reg64IsKeyExist(HKEY parent, const wchar_t* subKey) override;
    LONG Reg64OpenKey(HKEY parent, const wchar_t* subKey, DWORD options, REGSAM access,
                    HKEY* out) override;
    LONG Reg64SetString(HKEY key, const wchar_t* name, const wchar_t* text) override;
    BOOL CheckKey(HKEY root, const wchar_t* subKey) override;

private:
    BOOL m_bInitialized;
    BOOL m_bWow64;  // this 32-bit process runs on a 64-bit system
};
