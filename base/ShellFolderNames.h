// ShellFolderNames.h: the special folders a rules document may name in a "<?(csidl)NAME>" macro,
// for the engine, which expands them, and for the host's rule check.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace WyShellFolderNames {

struct FolderName {
    const wchar_t* name;
    int csidl;
};
constexpr FolderName kFolders[] = {
    {L"CSIDL_COOKIES", CSIDL_COOKIES},
    {L"CSIDL_INTERNET_CACHE", CSIDL_INTERNET_CACHE},
    {L"CSIDL_HISTORY", CSIDL_HISTORY},
    {L"CSIDL_COMMON_APPDATA", CSIDL_COMMON_APPDATA},
    {L"CSIDL_LOCAL_APPDATA", CSIDL_LOCAL_APPDATA},
};

// The folder's path; FALSE for a name not in the list or a folder the shell cannot give.
inline BOOL PathOf(const std::wstring& name, std::wstring* path) {
    for (const FolderName& folder : kFolders) {
        if (name != folder.name) continue;
        wchar_t buffer[MAX_PATH + 1] = {};
        if (!::SHGetSpecialFolderPathW(nullptr, buffer, folder.csidl, FALSE)) return FALSE;
        *path = buffer;
        return TRUE;
    }
    return FALSE;
}

}  // namespace WyShellFolderNames
