// ProtectedFolders.h: the folders a cleaner never walks and the files it never offers, one list
// for the engine (which refuses them at load and again after each expansion) and for the host's
// rule check (which names each refusal with its line).
//
// Refused as the folder a rule walks, each itself (a named folder below one stays allowed, as
// "%SystemRoot%\Temp" is): a drive root or share root, the Windows folder and its System32,
// SysWOW64 and WinSxS, a Program Files folder (and its Common Files), ProgramData, the Users
// folder, a user's profile folder, and a profile's Documents, Desktop, Pictures, Music, Videos
// and Downloads. Never offered: the product's own files (its data folders under the user's and
// the machine's application data, its install folder and the folder of its binaries, with
// everything below them), and files with the system attribute in the Windows folder.
//
// Folders are compared without regard to case, as named and as the system places them (their
// final paths), so a link to one is refused too.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "FinalPath.h"
#include "ProductInstallDir.h"

namespace WyProtectedFolders {

// One folder of the list, in both of its forms.
struct Folder {
    std::wstring named;  // as the system names it (plain form)
    std::wstring place;  // where the system places it; empty when it does not exist
    const wchar_t* what; // "the Windows folder", ...
};

// The product's folders below the user's and the machine's application data.
constexpr wchar_t kProductDataFolder[] = L"Halvorn\\Sweepkit";

inline std::wstring PlaceOfFolder(const std::wstring& folder) {
    HANDLE handle = ::CreateFileW(WyFinalPath::ExtendedForm(folder + L"\\").c_str(),
                                  FILE_READ_ATTRIBUTES, WyFinalPath::kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::wstring();
    const std::wstring place = WyFinalPath::Of(handle);
    ::CloseHandle(handle);
    return place;
}

inline std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH + 1] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return WyFinalPath::PlainForm(path);
}

inline std::wstring EnvironmentFolder(const wchar_t* name) {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD chars = ::GetEnvironmentVariableW(name, path, MAX_PATH + 1);
    return chars && chars <= MAX_PATH ? WyFinalPath::PlainForm(path) : std::wstring();
}

inline std::wstring ParentOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

inline bool IsWithin(const std::wstring& path, const std::wstring& folder) {
    return !folder.empty() && path.size() > folder.size() && path[folder.size()] == L'\\' &&
           WyFinalPath::IsSame(path.substr(0, folder.size()), folder);
}

inline void AddFolder(std::vector<Folder>* list, const std::wstring& named, const wchar_t* what) {
    if (named.empty()) return;
    for (const Folder& folder : *list)
        if (WyFinalPath::IsSame(folder.named, named)) return;
    list->push_back({named, PlaceOfFolder(named), what});
}

// The folder of the module this code is compiled into (the engine's DLL, the host's EXE).
inline std::wstring OwnModuleFolder() {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR>(&OwnModuleFolder), &module))
        return std::wstring();
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD chars = ::GetModuleFileNameW(module, path, MAX_PATH + 1);
    return chars && chars <= MAX_PATH ? ParentOf(path) : std::wstring();
}

struct Lists {
    std::vector<Folder> refused;  // never walked, each itself
    std::vector<Folder> product;  // never offered, with everything below
    Folder windows;               // system files in it are never offered
    std::wstring users;           // the folder of the profiles
};

inline Lists Build() {
    Lists lists;
    wchar_t windows[MAX_PATH + 1] = {};
    ::GetWindowsDirectoryW(windows, MAX_PATH + 1);
    const std::wstring win = WyFinalPath::PlainForm(windows);
    AddFolder(&lists.refused, win, L"the Windows folder");
    for (const wchar_t* own : {L"System32", L"SysWOW64", L"WinSxS"})
        if (!win.empty())
            AddFolder(&lists.refused, win + L"\\" + own, L"a folder of Windows itself");
    if (!lists.refused.empty()) lists.windows = lists.refused.front();
    wchar_t system[MAX_PATH + 1] = {};
    if (::GetSystemDirectoryW(system, MAX_PATH + 1))
        AddFolder(&lists.refused, WyFinalPath::PlainForm(system), L"a folder of Windows itself");
    for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON,
                      CSIDL_PROGRAM_FILES_COMMONX86})
        AddFolder(&lists.refused, ShellFolder(csidl), L"a Program Files folder");
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432",
                                L"CommonProgramFiles", L"CommonProgramFiles(x86)",
                                L"CommonProgramW6432"})
        AddFolder(&lists.refused, EnvironmentFolder(name), L"a Program Files folder");
    AddFolder(&lists.refused, ShellFolder(CSIDL_COMMON_APPDATA), L"the ProgramData folder");
    const std::wstring profile = ShellFolder(CSIDL_PROFILE);
    lists.users = ParentOf(profile);
    AddFolder(&lists.refused, lists.users, L"the Users folder");
    AddFolder(&lists.refused, profile, L"a user's profile folder");
    for (int csidl : {CSIDL_PERSONAL, CSIDL_DESKTOPDIRECTORY, CSIDL_MYPICTURES, CSIDL_MYMUSIC,
                      CSIDL_MYVIDEO, CSIDL_COMMON_DOCUMENTS, CSIDL_COMMON_DESKTOPDIRECTORY,
                      CSIDL_COMMON_PICTURES, CSIDL_COMMON_MUSIC, CSIDL_COMMON_VIDEO})
        AddFolder(&lists.refused, ShellFolder(csidl), L"a user's own folder");
    if (!profile.empty())
        AddFolder(&lists.refused, profile + L"\\Downloads", L"a user's own folder");

    for (int csidl : {CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA}) {
        const std::wstring data = ShellFolder(csidl);
        if (!data.empty()) AddFolder(&lists.product, data + L"\\" + kProductDataFolder, L"");
    }
    std::wstring install;
    if (WyRegistry::ReadInstallDir(&install))
        AddFolder(&lists.product, WyFinalPath::PlainForm(install), L"");
    AddFolder(&lists.product, OwnModuleFolder(), L"");
    return lists;
}

// Built once a process: the system's folders do not move while it runs.
inline const Lists& Get() {
    static const Lists lists = Build();
    return lists;
}

inline bool Matches(const Folder& folder, const std::wstring& named, const std::wstring& place) {
    if (WyFinalPath::IsSame(named, folder.named)) return true;
    if (place.empty()) return false;
    return WyFinalPath::IsSame(place, folder.named) ||
           (!folder.place.empty() && WyFinalPath::IsSame(place, folder.place));
}

inline bool IsDriveOrShareRoot(const std::wstring& path) {
    if (path.size() == 2 && path[1] == L':') return true;
    if (path.compare(0, 2, L"\\\\") != 0) return false;
    const size_t share = path.find(L'\\', 2);
    return share != std::wstring::npos && share > 2 &&
           path.find(L'\\', share + 1) == std::wstring::npos;
}

// What a profile's own folders are called (the names the shell gives them in every profile).
inline bool IsProfileOwnFolder(const std::wstring& path, const std::wstring& users) {
    const std::wstring parent = ParentOf(path);
    if (!WyFinalPath::IsSame(ParentOf(parent), users)) return false;
    const std::wstring name = path.substr(parent.size() + 1);
    for (const wchar_t* own : {L"Documents", L"Desktop", L"Pictures", L"Music", L"Videos",
                               L"Downloads", L"My Documents"})
        if (WyFinalPath::IsSame(name, own)) return true;
    return false;
}

// Why a rule may not walk the folder ("a drive root", "the Windows folder", ...); empty when it
// may. folder: as the rule names it, expanded; place: where the system places it (empty when
// unknown).
inline std::wstring RefusalOf(const std::wstring& folder, const std::wstring& place) {
    const std::wstring named = WyFinalPath::PlainForm(folder);
    if (named.empty()) return std::wstring();
    if (IsDriveOrShareRoot(named) || (!place.empty() && IsDriveOrShareRoot(place)))
        return L"a drive root";
    const Lists& lists = Get();
    for (const Folder& refused : lists.refused)
        if (Matches(refused, named, place)) return refused.what;
    for (const std::wstring& form : {named, place}) {
        if (form.empty() || lists.users.empty()) continue;
        if (WyFinalPath::IsSame(ParentOf(form), lists.users)) return L"a user's profile folder";
        if (IsProfileOwnFolder(form, lists.users)) return L"a user's own folder";
    }
    for (const Folder& product : lists.product)
        if (Matches(product, named, place) || IsWithin(named, product.named) ||
            (!place.empty() && !product.place.empty() && IsWithin(place, product.place)))
            return L"the product's own folder";
    return std::wstring();
}

// TRUE when a folder the system places at place is one of the product's own folders or lies in
// one: nothing in it is offered.
inline bool IsProductPlace(const std::wstring& place) {
    for (const Folder& product : Get().product) {
        const std::wstring& own = product.place.empty() ? product.named : product.place;
        if (WyFinalPath::IsSame(place, own) || IsWithin(place, own)) return true;
    }
    return false;
}

// TRUE when a folder the system places at place is the Windows folder or lies in it.
inline bool IsWindowsPlace(const std::wstring& place) {
    const Folder& windows = Get().windows;
    const std::wstring& own = windows.place.empty() ? windows.named : windows.place;
    return !own.empty() && (WyFinalPath::IsSame(place, own) || IsWithin(place, own));
}

// The macros and environment references a rule's path is made of, for a refusal's reason:
// "TEMP" of "%TEMP%", "CSIDL_COMMON_APPDATA" of "<?(csidl)CSIDL_COMMON_APPDATA>".
inline std::wstring MacroNamesOf(const std::wstring& rulePath) {
    std::wstring names;
    auto add = [&names](const std::wstring& name) {
        if (!name.empty()) names += (names.empty() ? L"" : L", ") + name;
    };
    for (size_t at = 0; at < rulePath.size(); ++at) {
        if (rulePath[at] == L'%') {
            const size_t end = rulePath.find(L'%', at + 1);
            if (end == std::wstring::npos) break;
            add(rulePath.substr(at + 1, end - at - 1));
            at = end;
        } else if (rulePath.compare(at, 2, L"<?") == 0) {
            const size_t end = rulePath.find(L'>', at);
            if (end == std::wstring::npos) break;
            const std::wstring body = rulePath.substr(at + 2, end - at - 2);
            const size_t tag = body.find(L')');
            add(body.compare(0, 7, L"(csidl)") == 0 ? body.substr(7) : body.substr(0, tag + 1));
            at = end;
        }
    }
    return names;
}

// "its folder is C:\ (TEMP)": how a refusal is worded for the user.
inline std::wstring RefusalText(const std::wstring& folder, const std::wstring& rulePath) {
    std::wstring shown = WyFinalPath::PlainForm(folder);
    if (shown.size() == 2 && shown[1] == L':') shown += L'\\';
    const std::wstring macros = MacroNamesOf(rulePath);
    return L"its folder is " + shown + (macros.empty() ? L"" : L" (" + macros + L")");
}

}  // namespace WyProtectedFolders
