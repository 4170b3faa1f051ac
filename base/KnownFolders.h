// KnownFolders.h: the folders a rule path names with "<?(folder)NAME>": the user's and the
// system's folders as the known-folder API gives them on this machine (never put together from
// environment variables, which any process may set). One table for the engine, which expands
// them (and keeps the answers for a pass), and for the host's rule check.
//
// A 32-bit process on a 64-bit system gets no 64-bit program folder from the known-folder API;
// the system keeps it in the 64-bit view of its CurrentVersion key, which is where it is read
// then.
#pragma once

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "UniqueHandle.h"

namespace WyKnownFolders {

enum class Source {
    kKnown,     // the known folder itself
    kDrive,     // the drive of the known folder ("C:")
    kNative64,  // the known folder; a 32-bit process on a 64-bit system, which the API does
                // not answer, reads the system's own record of it
};

struct KnownName {
    const wchar_t* name;
    const KNOWNFOLDERID* id;
    Source source;
    const wchar_t* nativeValue;  // kNative64: the value of the 64-bit CurrentVersion key
};

// The entry of a name (compared exactly); null for a name not in the table.
inline const KnownName* Find(const std::wstring& name) {
    static const KnownName kNames[] = {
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
    for (const KnownName& entry : kNames)
        if (name == entry.name) return &entry;
    return nullptr;
}

inline BOOL KnownPath(const KNOWNFOLDERID& id, std::wstring* path) {
    PWSTR text = nullptr;
    // Not verified: asking must never make the folder.
    const HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &text);
    const BOOL found = SUCCEEDED(hr) && text && *text;
    if (found) *path = text;
    ::CoTaskMemFree(text);
    return found;
}

// A plain-string value of the 64-bit view of the system's CurrentVersion key.
inline BOOL Native64Value(const wchar_t* value, std::wstring* path) {
    UniqueKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion", 0,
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

// The folder's path without a trailing "\" ("C:" for SystemDrive), asked of the system now.
// FALSE, *path untouched, for a name not in the table or a folder this system does not have
// (the 64-bit program folders on a 32-bit system).
inline BOOL Lookup(const std::wstring& name, std::wstring* path) {
    const KnownName* entry = Find(name);
    if (!entry) return FALSE;
    std::wstring found;
    switch (entry->source) {
    case Source::kKnown:
        if (!KnownPath(*entry->id, &found)) return FALSE;
        break;
    case Source::kDrive:
        if (!KnownPath(*entry->id, &found) || found.size() < 2 || found[1] != L':') return FALSE;
        found.resize(2);
        break;
    case Source::kNative64: {
        // Only a 64-bit system has these folders; a 32-bit one has just the plain ones.
        BOOL wow64 = FALSE;
        if (!KnownPath(*entry->id, &found) &&
            !(::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64 &&
              Native64Value(entry->nativeValue, &found)))
            return FALSE;
        break;
    }
    }
    while (found.size() > 2 && found.back() == L'\\') found.pop_back();
    *path = found;
    return TRUE;
}

}  // namespace WyKnownFolders
