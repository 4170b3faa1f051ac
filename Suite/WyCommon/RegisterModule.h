// RegisterModule.h: the register module of WyCommon.dll, one process-wide object handed out
// by WyRegisterGetModule. It answers the product's folders and settings, decides which files
// the engine may delete, and records what a clean announces: the registry values it is about
// to remove and each time a clean has prepared its totals.
//
// Records: OnCleanPrepared starts a new clean, so the value list always holds the values
// announced since the latest one (or since start-up); the prepared count only grows. Each
// announced value that still exists is also appended to the backup of the last registry clean
// (CRegBackupFile), which its first value starts afresh.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "ComRefCount.h"
#include "IWyRegisterModule.h"
#include "RegBackupFile.h"

class CRegisterModule : public CComRefCount<IWyRegisterModule2> {
public:
    // The one object. It is never destroyed: a holder may release it during process exit,
    // after this library's static objects are gone.
    static CRegisterModule& Instance();

    // IUnknown (counting in CComRefCount: reaching 0 frees nothing).
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;

    DWORD STDMETHODCALLTYPE GetBuildVersion() override;
    BOOL STDMETHODCALLTYPE GetInstallDir(std::wstring* dir) override;
    // The common application data folder, without a trailing backslash.
    BOOL STDMETHODCALLTYPE GetCommonDataRoot(std::wstring* dir) override;
    BOOL STDMETHODCALLTYPE IsDebugMode() override;
    // Full path of the skip list "tracelist.drt".
    BOOL STDMETHODCALLTYPE GetSkipListPath(std::wstring* path) override;
    // regValue ends at its first NUL here; NotifyRegValueCleanCounted takes any name.
    void STDMETHODCALLTYPE NotifyRegValueClean(const wchar_t* regPath, const wchar_t* regValue,
                                               DWORD flags) override;
    void STDMETHODCALLTYPE NotifyRegValueCleanCounted(const wchar_t* regPath,
                                                      const wchar_t* regValue, DWORD valueChars,
                                                      DWORD flags) override;
    DWORD STDMETHODCALLTYPE GetNotifiedRegValueCount() override;
    BOOL STDMETHODCALLTYPE GetNotifiedRegValue(DWORD index, std::wstring* regPath,
                                               std::wstring* regValue) override;
    void STDMETHODCALLTYPE OnCleanPrepared() override;
    // Only a file strictly inside the data folder, after canonicalisation; relative, empty and
    // escaping paths, the folder itself and folders below it are refused, and so is a file that
    // the system places outside the folder (a link, or one reached through a folder link).
    BOOL STDMETHODCALLTYPE CanDeleteFile(const wchar_t* path) override;
    DWORD STDMETHODCALLTYPE GetCleanPreparedCount() override;
    // The product's data folder (common application data + "\Halvorn\Sweepkit").
    BOOL STDMETHODCALLTYPE GetDataDir(std::wstring* dir) override;

private:
    CRegisterModule();
    ~CRegisterModule() = delete;

    // TRUE when the existing file full is where the system places it inside folder, or missing.
    static bool IsPlacedInside(const std::wstring& full, const std::wstring& folder);
    // Keeps the value's type and data in the backup of this clean before the engine removes it.
    void BackUpValue(const std::wstring& regPath, const std::wstring& regValue, DWORD view);

    CRITICAL_SECTION m_csRecords;  // guards the two records below
    std::vector<std::pair<std::wstring, std::wstring>> m_vecNotified;  // (key path, value)
    DWORD m_dwCleanPrepared;
    CRegBackupFile m_backup;  // of the values announced since the latest OnCleanPrepared
};
