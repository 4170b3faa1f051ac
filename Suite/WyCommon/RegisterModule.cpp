// RegisterModule.cpp: the process-wide register module (see RegisterModule.h).
#include "RegisterModule.h"

#include <cwchar>
#include <new>

#include "BuildInfo.h"
#include "CritSecLock.h"
#include "FinalPath.h"
#include "NoThrow.h"
#include "PathUtils.h"
#include "ProductFolders.h"
#include "ProductRegistry.h"
#include "UniqueHandle.h"

// The language makes the initialisation of a local static thread-safe, so simultaneous first
// callers get the same object.
CRegisterModule& CRegisterModule::Instance() {
    static CRegisterModule* instance = new CRegisterModule();
    return *instance;
}

// The critical section is never deleted, as the object lives until the process ends.
CRegisterModule::CRegisterModule() : m_dwCleanPrepared(0) {
    InitializeCriticalSection(&m_csRecords);
}

HRESULT STDMETHODCALLTYPE CRegisterModule::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IWyRegisterModule2) || IsEqualIID(riid, IID_IWyRegisterModule) ||
        IsEqualIID(riid, IID_IUnknown)) {
        *ppv = static_cast<IWyRegisterModule2*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

DWORD STDMETHODCALLTYPE CRegisterModule::GetBuildVersion() { return WyProduct::kBuildVersion; }

// A null dir gives FALSE before any lookup; the other getters here that fill a string do the same.
BOOL STDMETHODCALLTYPE CRegisterModule::GetInstallDir(std::wstring* dir) {
    return dir && NoThrow(FALSE, [&] { return WyProduct::GetInstallDir(dir); });
}

BOOL STDMETHODCALLTYPE CRegisterModule::GetCommonDataRoot(std::wstring* dir) {
    return dir && NoThrow(FALSE, [&] { return WyProduct::GetCommonAppData(dir); });
}

// Read from the registry at each call, so a change takes effect without a restart. An absent
// setting means off.
BOOL STDMETHODCALLTYPE CRegisterModule::IsDebugMode() {
    return WyProduct::ReadUserSetting(WyRegistry::kDebugMode, 0) != 0;
}

BOOL STDMETHODCALLTYPE CRegisterModule::GetSkipListPath(std::wstring* path) {
    return path && NoThrow(FALSE, [&] {
        std::wstring folder;
        if (!WyProduct::GetTextFileDir(&folder)) return false;
        *path = folder + L"\\tracelist.drt";
        return true;
    });
}

void STDMETHODCALLTYPE CRegisterModule::NotifyRegValueClean(const wchar_t* regPath,
                                                            const wchar_t* regValue, DWORD flags) {
    NotifyRegValueCleanCounted(regPath, regValue,
                               regValue ? static_cast<DWORD>(wcslen(regValue)) : 0, flags);
}

void STDMETHODCALLTYPE CRegisterModule::NotifyRegValueCleanCounted(const wchar_t* regPath,
                                                                   const wchar_t* regValue,
                                                                   DWORD valueChars,
                                                                   DWORD flags) {
    if (!regPath || (!regValue && valueChars)) return;
    try {
        const std::wstring path(regPath);
        const std::wstring value = regValue ? std::wstring(regValue, valueChars) : std::wstring();
        CCritSecLock lock(m_csRecords);
        m_vecNotified.emplace_back(path, value);
        BackUpValue(path, value, flags & KEY_WOW64_64KEY);
    } catch (...) {
        // Out of memory: the announcement is dropped, the clean goes on.
    }
}

void CRegisterModule::BackUpValue(const std::wstring& regPath, const std::wstring& regValue,
                                  DWORD view) {
    WyRegBackupEntry entry;
    if (!m_backup.ReadValue(regPath, regValue, view, &entry)) return;  // nothing to lose
    // The first value of a clean replaces the previous backup; a clean that removes none keeps it.
    if (!m_backup.IsStarted() && !m_backup.Start()) return;
    m_backup.Append(entry);
}

DWORD STDMETHODCALLTYPE CRegisterModule::GetNotifiedRegValueCount() {
    CCritSecLock lock(m_csRecords);
    return static_cast<DWORD>(m_vecNotified.size());
}

// The index is checked under the same lock as the copy, since OnCleanPrepared may empty the list
// after a caller asked for the count. Either output pointer may be null.
BOOL STDMETHODCALLTYPE CRegisterModule::GetNotifiedRegValue(DWORD index, std::wstring* regPath,
                                                            std::wstring* regValue) {
    return NoThrow(FALSE, [&] {
        CCritSecLock lock(m_csRecords);
        if (index >= m_vecNotified.size()) return false;
        if (regPath) *regPath = m_vecNotified[index].first;
        if (regValue) *regValue = m_vecNotified[index].second;
        return true;
    });
}

// Closing the file leaves its records on disk to restore from; the next value that is backed up
// starts it afresh.
void STDMETHODCALLTYPE CRegisterModule::OnCleanPrepared() {
    CCritSecLock lock(m_csRecords);
    ++m_dwCleanPrepared;
    m_backup.Finish();
    // Swapping with an empty temporary also frees the list's memory, which clear() would keep.
    std::vector<std::pair<std::wstring, std::wstring>>().swap(m_vecNotified);
}

DWORD STDMETHODCALLTYPE CRegisterModule::GetCleanPreparedCount() {
    CCritSecLock lock(m_csRecords);
    return m_dwCleanPrepared;
}

BOOL STDMETHODCALLTYPE CRegisterModule::CanDeleteFile(const wchar_t* path) {
    // Relative paths are refused before canonicalisation, which would tie them to the
    // current folder of whoever asks.
    if (!WyPath::IsDriveAbsolute(path)) return FALSE;
    return NoThrow(FALSE, [&] {
        std::wstring full, dataDir, canonicalDir;
        // Both paths are canonicalised so that they compare in the same form. "..\x.txt" below the
        // data folder, for example, resolves to a file beside it and is refused.
        if (!WyPath::Canonicalize(path, &full) || !WyProduct::GetDataDir(&dataDir) ||
            !WyPath::Canonicalize(dataDir.c_str(), &canonicalDir))
            return false;
        // The text comparison goes first, so the disk is touched only for paths that are inside by
        // name.
        return WyPath::IsStrictlyInside(full, canonicalDir) && !WyPath::IsDirectory(full) &&
               IsPlacedInside(full, canonicalDir);
    });
}

// Compares where the system really places the file and the folder, since a path's text does not
// show links.
bool CRegisterModule::IsPlacedInside(const std::wstring& full, const std::wstring& folder) {
    UniqueFile file(WyFinalPath::OpenNoFollow(WyPath::ToLongForm(full), FILE_READ_ATTRIBUTES,
                                              OPEN_EXISTING));
    if (!file) {
        const DWORD error = GetLastError();
        // A missing file passes because there is nothing to delete; any other failure, such as
        // denied access, refuses.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;  // nothing to reach
    }
    // A folder can be opened only with FILE_FLAG_BACKUP_SEMANTICS. Links are followed here, so a
    // data folder that is itself reached through one still matches its files.
    UniqueFile dir(CreateFileW(WyPath::ToLongForm(folder + L"\\").c_str(), FILE_READ_ATTRIBUTES,
                               WyFinalPath::kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!dir) return false;
    const std::wstring finalFile = WyFinalPath::Of(file.get());
    const std::wstring finalDir = WyFinalPath::Of(dir.get());
    // An empty final path leaves the place unknown, so the file is refused.
    return !finalFile.empty() && !finalDir.empty() && WyPath::IsStrictlyInside(finalFile, finalDir);
}

BOOL STDMETHODCALLTYPE CRegisterModule::GetDataDir(std::wstring* dir) {
    return dir && NoThrow(FALSE, [&] { return WyProduct::GetDataDir(dir); });
}
