// WyCommonMain.cpp: module entry and the exported functions of WyCommon.dll. Each export is a
// thin boundary: arguments are checked here, the work is done by the helpers, and nothing
// throws out of the library.
#include <windows.h>

#include <cwchar>
#include <string>

#include "BuildInfo.h"
#include "CommonConfig.h"
#include "MachineIdentity.h"
#include "NoThrow.h"
#include "PathUtils.h"
#include "PeImageCheck.h"
#include "ProductFolders.h"
#include "ProductRegistry.h"
#include "RegBackupFile.h"
#include "RegisterModule.h"
#include "RegistryAccess.h"
#include "RegistryPath.h"
#include "TextListFile.h"
#include "Win64HelperObject.h"
#include "WyCommonApi.h"

namespace {

// Carries calls over the DLL boundary to the helper classes, with the work run inside NoThrow,
// which is given the value to return on failure. Registry exports go to WyRegistryAccess or
// WyRegistryPath, and the list-file exports compose a path in the caller's work buffer and use a
// CTextListFile for that one call. Objects come and go in pairs: WyCreateCommonConfig with
// WyDestroyCommonConfig, and CreateWin64Helper with DestroyWin64Helper, so that they are freed by
// the module that allocated them.
typedef LONG(WINAPI* RtlGetVersionFn)(OSVERSIONINFOW*);

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // DllMain does nothing on thread start or exit, so those notifications are switched off.
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" {

DWORD WINAPI WyGetSweepkitBuildVersion() { return WyProduct::kBuildVersion; }

BOOL WINAPI WyIsVistaSystem() {
    // GetVersionEx lies to programs without a compatibility manifest; ntdll does not.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto getVersion =
        ntdll ? reinterpret_cast<RtlGetVersionFn>(
                    reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    OSVERSIONINFOW info = {};
    // RtlGetVersion needs the structure size set before the call; it returns 0 on success.
    info.dwOSVersionInfoSize = sizeof(info);
    if (!getVersion || getVersion(&info) != 0) return FALSE;
    // Major version 6 is Vista, and later systems answer TRUE as well.
    return info.dwMajorVersion >= 6;
}

BOOL WINAPI WyGetInstallDir(wchar_t* buffer, DWORD chars) {
    if (!buffer || chars == 0) return FALSE;
    buffer[0] = L'\0';
    return NoThrow(FALSE, [&]() -> BOOL {
        std::wstring dir;
        // A folder that does not fit is not cut: 10 characters need chars of at least 11,
        // otherwise the buffer stays empty.
        if (!WyProduct::GetInstallDir(&dir) || dir.size() + 1 > chars) return FALSE;
        wmemcpy(buffer, dir.c_str(), dir.size() + 1);
        return TRUE;
    });
}

BOOL WINAPI WyGetDebugMode() { return WyProduct::ReadUserSetting(WyRegistry::kDebugMode, 0) != 0; }

BOOL WINAPI WyNvCreateDir(const wchar_t* folder) {
    return NoThrow(FALSE, [&]() -> BOOL { return WyPath::CreateFolderTree(folder); });
}

HRESULT WINAPI WyRegisterGetModule(IWyRegisterModule** out) {
    if (!out) return E_POINTER;
    return NoThrow<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        CRegisterModule& module = CRegisterModule::Instance();
        // The one shared instance is handed out with a reference added for the caller, who must
        // release it.
        module.AddRef();
        *out = &module;
        return S_OK;
    });
}

// Failure is INVALID_HANDLE_VALUE, not null. A valid handle must be closed with WyFindClose.
HANDLE WINAPI WyFindFirstFile(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    return FindFirstFileW(pattern, data);
}

BOOL WINAPI WyFindNextFile(HANDLE find, WIN32_FIND_DATAW* data) {
    return FindNextFileW(find, data);
}

BOOL WINAPI WyFindClose(HANDLE find) { return FindClose(find); }

DWORD WINAPI WyGetFileSizeEx(const wchar_t* path) {
    if (!path || !*path) return 0;
    return NoThrow<DWORD>(0, [&]() -> DWORD {
        // Attributes come from the folder entry: a file held open exclusively still answers.
        std::wstring full;
        // If the path cannot be canonicalised, it is tried as given.
        std::wstring target = WyPath::Canonicalize(path, &full) ? WyPath::ToLongForm(full) : path;
        WIN32_FILE_ATTRIBUTE_DATA info;
        if (!GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &info)) return 0;
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
        // The low 32 bits of the size, exact for files below 4 GiB. A result of 0 can mean an
        // empty file, a folder or a failed lookup.
        return info.nFileSizeLow;
    });
}

BOOL WINAPI WyRegSmartOpenKey(const wchar_t* keyPath, REGSAM access, HKEY* out) {
    return NoThrow(FALSE, [&]() -> BOOL {
        LONG rc = WyRegistryPath::OpenKey(keyPath, access, out);
        // Set on success too, so the last error always belongs to this open. The caller closes the
        // key it receives.
        SetLastError(static_cast<DWORD>(rc));
        return rc == ERROR_SUCCESS;
    });
}

BOOL WINAPI WyRegSmartGetRootKey(const wchar_t* rootName, HKEY* out) {
    return NoThrow(FALSE, [&]() -> BOOL { return WyRegistryAccess::GetRootKey(rootName, out); });
}

BOOL WINAPI WyRegSmartGetValue(const wchar_t* keyPath, const wchar_t* valueName,
                               std::wstring* out, BOOL win64) {
    return NoThrow(FALSE, [&]() -> BOOL {
        // Any non-zero BOOL selects the 64-bit view.
        return WyRegistryAccess::GetStringValue(keyPath, valueName, win64 != FALSE, out);
    });
}

BOOL WINAPI WyRegEnumSubKeys(HKEY key, std::list<std::wstring>* names) {
    return NoThrow(FALSE, [&]() -> BOOL { return WyRegistryAccess::EnumSubKeys(key, names); });
}

BOOL WINAPI WyIsKeyExist(const wchar_t* keyPath, BOOL* win64) {
    return NoThrow(FALSE, [&]() -> BOOL {
        // A null pointer means the default view, the same as a pointer to FALSE.
        return WyRegistryAccess::KeyExists(keyPath, win64 && *win64);
    });
}

BOOL WINAPI WyIsValueExist(const wchar_t* keyPath, const wchar_t* valueName, BOOL* win64) {
    return NoThrow(FALSE, [&]() -> BOOL {
        return WyRegistryAccess::ValueExists(keyPath, valueName, win64 && *win64);
    });
}

BOOL WINAPI WyRegValueDel(const wchar_t* keyPath, const wchar_t* valueName, BOOL* win64) {
    return NoThrow(FALSE, [&]() -> BOOL {
        return WyRegistryAccess::DeleteValue(keyPath, valueName, win64 && *win64);
    });
}

BOOL WINAPI WyDelSubKey(HKEY root, const wchar_t* subKey) {
    // Takes no view flag, so the tree is deleted in the default view of the calling process.
    return NoThrow(FALSE, [&]() -> BOOL { return WyRegistryAccess::DeleteKeyTree(root, subKey); });
}

BOOL WINAPI AddSthToFile(wchar_t* work, DWORD workChars, const wchar_t* text,
                         const wchar_t* fileName, BOOL inCommonDir) {
    return NoThrow(FALSE, [&]() -> BOOL {
        // On success work holds the full path, and it stays there for the caller even if the
        // append then fails.
        if (!CTextListFile::ComposePath(work, workChars, fileName, inCommonDir)) return FALSE;
        CTextListFile file(work);
        return file.Append(text);
    });
}

DWORD WINAPI GetBufFromFile(wchar_t* work, DWORD workChars, wchar_t* out, DWORD outChars,
                            const wchar_t* fileName, BOOL inCommonDir) {
    // Cleared before the path is composed, so a refused name also leaves an empty text. With out
    // null, the call returns the length, and a buffer of that length plus one holds the whole
    // text.
    if (out && outChars > 0) out[0] = L'\0';
    return NoThrow<DWORD>(0, [&]() -> DWORD {
        if (!CTextListFile::ComposePath(work, workChars, fileName, inCommonDir)) return 0;
        CTextListFile file(work);
        return file.Read(out, outChars);
    });
}

BOOL WINAPI DelSthFromFile(wchar_t* work, DWORD workChars, const wchar_t* text,
                           const wchar_t* fileName, BOOL inCommonDir) {
    return NoThrow(FALSE, [&]() -> BOOL {
        if (!CTextListFile::ComposePath(work, workChars, fileName, inCommonDir)) return FALSE;
        CTextListFile file(work);
        return file.RemoveLines(text);
    });
}

BOOL WINAPI WySafeCheckPe(const wchar_t* path, DWORD chars) {
    // chars must count the terminator: a path of 10 characters needs at least 11. Without a null
    // inside that range, path could not be read as a string.
    if (!path || chars == 0 || wcsnlen(path, chars) == chars) return FALSE;
    return NoThrow(FALSE, [&]() -> BOOL { return WyPeImage::IsPe32I386Dll(path); });
}

BOOL WINAPI WyCreateCommonConfig(IWyCommonConfig** out) {
    if (!out) return FALSE;
    *out = nullptr;
    // *out is already null here, so a failed allocation leaves the caller with null and FALSE.
    return NoThrow(FALSE, [&]() -> BOOL {
        *out = new CCommonConfig();
        return TRUE;
    });
}

void WINAPI WyDestroyCommonConfig(IWyCommonConfig* config) {
    if (config) config->Release();
}

namespace {

BOOL CopyMachineId(const wchar_t* valueName, char* buffer, DWORD bytes) {
    // The copy below relies on this minimum: 32 characters and the terminator take 33 bytes.
    if (!buffer || bytes < 33) return FALSE;
    buffer[0] = '\0';
    return NoThrow(FALSE, [&]() -> BOOL {
        std::string id;
        if (!WyMachineIdentity::GetOrCreate(valueName, &id)) return FALSE;
        memcpy(buffer, id.c_str(), id.size() + 1);
        return TRUE;
    });
}

}  // namespace

// Differs from WyGetTdMacIDA only in the value name, so the two ids are looked up separately.
BOOL WINAPI WyGetImMacID3A(char* buffer, DWORD bytes) {
    return CopyMachineId(L"MachineId3", buffer, bytes);
}

BOOL WINAPI WyGetTdMacIDA(char* buffer, DWORD bytes) {
    return CopyMachineId(L"MachineIdTd", buffer, bytes);
}

BOOL WINAPI WyEnumLoginYm(std::list<unsigned long long>* accounts) {
    if (!accounts) return FALSE;
    accounts->clear();
    return TRUE;
}

WyWin64Helper::IWyWin64Helper* WINAPI CreateWin64Helper() {
    // The object comes back uninitialised: the caller must run Initialize before relying on its
    // WoW64 answers. The result is null when allocation fails.
    return NoThrow<WyWin64Helper::IWyWin64Helper*>(
        nullptr, []() -> WyWin64Helper::IWyWin64Helper* { return new CWin64HelperObject(); });
}

BOOL WINAPI DestroyWin64Helper(WyWin64Helper::IWyWin64Helper* helper) {
    // Only objects of our own class are handed out, so the cast is exact.
    delete static_cast<CWin64HelperObject*>(static_cast<WyWin64Helper::CWyWin64HelperImp*>(helper));
    return TRUE;
}

BOOL WINAPI WyRegBackupList(std::vector<WyRegBackupEntry>* entries) {
    if (!entries) return FALSE;
    return NoThrow(FALSE, [&]() -> BOOL { return CRegBackupFile::ReadAll(entries); });
}

DWORD WINAPI WyRegBackupRestore(const WyRegBackupEntry* entry, DWORD* error) {
    // Set in advance, so a null entry reports this code along with kWyRegRestoreFailed.
    if (error) *error = ERROR_INVALID_PARAMETER;
    if (!entry) return kWyRegRestoreFailed;
    return NoThrow<DWORD>(kWyRegRestoreFailed,
                          [&]() -> DWORD { return CRegBackupFile::Restore(*entry, error); });
}

BOOL WINAPI WyRegBackupPath(std::wstring* path) {
    if (!path) return FALSE;
    return NoThrow(FALSE, [&]() -> BOOL { return CRegBackupFile::GetPath(path); });
}

}  // extern "C"
