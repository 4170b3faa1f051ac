// IWyRegisterModule.h: the register module of WyCommon.dll, as both the library and the engine
// see it. Slot positions are part of the contract: the engine calls 2, 8, 11, 12 and 14, and 15
// of IWyRegisterModule2 where the module answers it.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <string>

// {6A1D2F47-3B0C-4E59-9C61-2F8E4B7A0D13}
static const IID IID_IWyRegisterModule = {
    0x6A1D2F47, 0x3B0C, 0x4E59, {0x9C, 0x61, 0x2F, 0x8E, 0x4B, 0x7A, 0x0D, 0x13}};

class IWyRegisterModule : public IUnknown {
public:
    virtual DWORD STDMETHODCALLTYPE GetBuildVersion() = 0;                               // 3
    virtual BOOL STDMETHODCALLTYPE GetInstallDir(std::wstring* dir) = 0;                 // 4
    virtual BOOL STDMETHODCALLTYPE GetCommonDataRoot(std::wstring* dir) = 0;             // 5
    virtual BOOL STDMETHODCALLTYPE IsDebugMode() = 0;                                    // 6
    virtual BOOL STDMETHODCALLTYPE GetSkipListPath(std::wstring* path) = 0;              // 7
    virtual void STDMETHODCALLTYPE NotifyRegValueClean(const wchar_t* regPath,
                                                       const wchar_t* regValue,
                                                       DWORD flags) = 0;                 // 8
    virtual DWORD STDMETHODCALLTYPE GetNotifiedRegValueCount() = 0;                      // 9
    virtual BOOL STDMETHODCALLTYPE GetNotifiedRegValue(DWORD index, std::wstring* regPath,
                                                       std::wstring* regValue) = 0;      // 10
    virtual void STDMETHODCALLTYPE OnCleanPrepared() = 0;                                // 11
    virtual BOOL STDMETHODCALLTYPE CanDeleteFile(const wchar_t* path) = 0;               // 12
    virtual DWORD STDMETHODCALLTYPE GetCleanPreparedCount() = 0;                         // 13
    virtual BOOL STDMETHODCALLTYPE GetDataDir(std::wstring* dir) = 0;                    // 14
};

// {9E4C3B21-7D58-4F0A-B6E2-51C7A93D0F84}
static const IID IID_IWyRegisterModule2 = {
    0x9E4C3B21, 0x7D58, 0x4F0A, {0xB6, 0xE2, 0x51, 0xC7, 0xA9, 0x3D, 0x0F, 0x84}};

// The register module that takes a value's name with its length: a name may hold a NUL, where
// slot 8's name would end and name another value. Had through QueryInterface, so that a module
// without it is still used through slot 8.
class IWyRegisterModule2 : public IWyRegisterModule {
public:
    virtual void STDMETHODCALLTYPE NotifyRegValueCleanCounted(const wchar_t* regPath,
                                                              const wchar_t* regValue,
                                                              DWORD valueChars,
                                                              DWORD flags) = 0;  // 15
};
