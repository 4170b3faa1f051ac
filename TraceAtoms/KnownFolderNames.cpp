// KnownFolderNames.cpp: CKnownFolderNames. A 32-bit process on a 64-bit system gets no 64-bit
// program folder from the known-folder API; the system keeps it in the 64-bit view of its
// CurrentVersion key, which is where it is read then.
#include "TraceAtoms/KnownFolderNames.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <map>
#include <mutex>

#include "UniqueHandle.h"

namespace {

const wchar_t kCurrentVersionKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion";

enum class Source {
    kKnown,       // the known folder itself
    kDrive,       // the drive of the known folder ("C:")
    kNative64,    // the known folder; a 32-bit process on a 64-bit system, which the API
                  // does not answer, reads the system's own record of it
};

struct KnownName {
    const wchar_t* name;
    const KNOWNFOLDERID* id;
    Source source;
    const wchar_t* nativeValue;  // kNative64: the value of the 64-bit CurrentVersion key
};

const KnownName kNames[] = {
    {L"LocalAppData", &FOLDERID_LocalAppData, Source::kKnown, nullptr},
    {L"AppData", &FOLDERID_RoamingAppData, Source::kKnown, nullptr},
    {L"LocalLowAppData", &FOLDERID_LocalAppDataLow, Source::kKnown, nullptr},
    {L"UserProfile", &FOLDERID_Profile, Source::kKnown, nullptr},
    {L"CommonAppData", &FOLDERID_ProgramData, Source::kKnown, nullptr},
    {L"ProgramFiles", &FOLDERID_ProgramFiles, Source::kKnown, nullptr},
    {L"ProgramFiles64", &FOLDERID_ProgramFilesX64, Source::kNative64, L"ProgramFilesDir"},
    {L"CommonProgramFiles", &FOLDERID_ProgramFilesCommon, Source::kKnown, nullptr},
    {L"CommonProgramFiles64", &FOLDERID_ProgramFilesCommonX64, Source::kNative64,
     L"CommonFilesDir"},
    {L"WinDir", &FOLDERID_Windows, Source::kKnown, nullptr},
    {L"SystemDrive", &FOLDERID_Windows, Source::kDrive, nullptr},
    {L"Documents", &FOLDERID_Documents, Source::kKnown, nullptr},
    {L"Pictures", &FOLDERID_Pictures, Source::kKnown, nullptr},
    {L"Music", &FOLDERID_Music, Source::kKnown, nullptr},
    {L"Video", &FOLDERID_Videos, Source::kKnown, nullptr},
    {L"Desktop", &FOLDERID_Desktop, Source::kKnown, nullptr},
    {L"Downloads", &FOLDERID_Downloads, Source::kKnown, nullptr},
    {L"Public", &FOLDERID_Public, Source::kKnown, nullptr},
};

BOOL KnownPath(const KNOWNFOLDERID& id, std::wstring* path) {
    PWSTR text = nullptr;
    // Not verified: asking must never make the folder.
    const HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &text);
    const BOOL found = SUCCEEDED(hr) && text && *text;
    if (found) *path = text;
    ::CoTaskMemFree(text);
    return found;
}

BOOL IsWow64() {
    BOOL wow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

// A plain-string value of the 64-bit view of the system's CurrentVersion key.
BOOL Native64Value(const wchar_t* value, std::wstring* path) {
    UniqueKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, 0,
                        KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.put()) != ERROR_SUCCESS)
        return FALSE;
    wchar_t text[MAX_PATH + 1] = {};
    DWORD bytes = sizeof(text) - sizeof(wchar_t);
    DWORD type = REG_NONE;
    if (::RegQueryValueExW(key.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(text),
                           &bytes) != ERROR_SUCCESS ||
        type != REG_SZ || !text[0])
        return FALSE;
    *path = text;
    return TRUE;
}

BOOL Lookup(const KnownName& entry, std::wstring* path) {
    switch (entry.source) {
    case Source::kKnown:
        return KnownPath(*entry.id, path);
    case Source::kDrive: {
        std::wstring windows;
        if (!KnownPath(*entry.id, &windows) || windows.size() < 2 || windows[1] != L':')
            return FALSE;
        *path = windows.substr(0, 2);
        return TRUE;
    }
    case Source::kNative64:
        if (KnownPath(*entry.id, path)) return TRUE;
        // Only a 64-bit system has these folders; a 32-bit one has just the plain ones.
        return IsWow64() && Native64Value(entry.nativeValue, path);
    }
    return FALSE;
}

// The answers since the last Forget, by name; a folder the system does not have is empty.
struct Answers {
    std::mutex lock;
    std::map<std::wstring, std::wstring> paths;
};
Answers& Cache() {
    static Answers answers;
    return answers;
}

}  // namespace

BOOL CKnownFolderNames::Resolve(const std::wstring& name, std::wstring* path) {
    for (const KnownName& entry : kNames) {
        if (name != entry.name) continue;
        Answers& cache = Cache();
        std::lock_guard<std::mutex> hold(cache.lock);
        auto known = cache.paths.find(name);
        if (known == cache.paths.end()) {
            std::wstring found;
            if (Lookup(entry, &found)) {
                while (found.size() > 2 && found.back() == L'\\') found.pop_back();
            } else {
                found.clear();
            }
            known = cache.paths.emplace(name, found).first;
        }
        if (known->second.empty()) return FALSE;
        *path = known->second;
        return TRUE;
    }
    return FALSE;
}

void CKnownFolderNames::Forget() {
    Answers& cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.paths.clear();
}
