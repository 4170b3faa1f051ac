// RegistryLink.h: telling a registry key from a symbolic-link key. A link key leads to another
// place of the registry; opening a path by name follows every link key on the way, and
// REG_OPTION_OPEN_LINK keeps only the path's last name from being followed. Whoever changes or
// deletes what lies below a key therefore opens it here, name by name, each key as itself, and
// acts through the handle it got, never by the name again.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "UniqueHandle.h"

namespace WyRegistryLink {

const DWORD kKeyNameChars = 256;  // a key name has at most 255 characters

// TRUE when key (opened with REG_OPTION_OPEN_LINK and KEY_QUERY_VALUE) is a link key.
inline bool IsLinkKey(HKEY key) {
    DWORD type = REG_NONE;
    return ::RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) ==
               ERROR_SUCCESS &&
           type == REG_LINK;
}

// The key at parent\name itself, a link key too (never the key it leads to). Only the last
// name of a path is kept from being followed. A Win32 error code.
inline LONG OpenAsLink(HKEY parent, const wchar_t* name, REGSAM access, UniqueKey* key) {
    return ::RegOpenKeyExW(parent, name, REG_OPTION_OPEN_LINK, access, key->put());
}

// parent\name opened as itself with access (view flags included) and KEY_QUERY_VALUE, which the
// check needs; null when it could not be opened or is a link key (then *isLink is set). The
// thread's last error tells why: the open's code, or ERROR_ACCESS_DENIED for a link key.
inline UniqueKey OpenKeyItself(HKEY parent, const wchar_t* name, REGSAM access,
                               bool* isLink = nullptr) {
    if (isLink) *isLink = false;
    UniqueKey key;
    const LONG rc = OpenAsLink(parent, name, access | KEY_QUERY_VALUE, &key);
    if (rc != ERROR_SUCCESS) {
        ::SetLastError(static_cast<DWORD>(rc));
        return UniqueKey();
    }
    if (!IsLinkKey(key.get())) return key;
    if (isLink) *isLink = true;
    ::SetLastError(ERROR_ACCESS_DENIED);
    return UniqueKey();
}

// parent\path opened name by name, each key as itself: the last with access, the keys on the
// way only to be checked (KEY_QUERY_VALUE, in access's view), so that a key whose values the
// caller may not change still leads to one below it. Null when a name is empty, a key could
// not be opened or one of them is a link key (then *isLink is set).
inline UniqueKey OpenPathItself(HKEY parent, const std::wstring& path, REGSAM access,
                                bool* isLink = nullptr) {
    if (isLink) *isLink = false;
    const REGSAM onTheWay = KEY_QUERY_VALUE | (access & (KEY_WOW64_64KEY | KEY_WOW64_32KEY));
    UniqueKey key;
    HKEY at = parent;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        if (end == start) {  // an empty name would open the key above again
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return UniqueKey();
        }
        key = OpenKeyItself(at, path.substr(start, end - start).c_str(),
                            end == path.size() ? access : onTheWay, isLink);
        if (!key) return key;
        at = key.get();
        start = end + 1;
    }
    return key;
}

// parent\path opened or created name by name, each key as itself: the last with access, the
// keys on the way to be checked and to have a key made below them. Whoever writes a value back
// where it was must not be led elsewhere by a link key on the way. Null when a name is empty,
// a key could not be opened or created, or one of them is a link key (then *isLink is set);
// the thread's last error tells why.
inline UniqueKey CreatePathItself(HKEY parent, const std::wstring& path, REGSAM access,
                                  bool* isLink = nullptr) {
    if (isLink) *isLink = false;
    const REGSAM onTheWay = KEY_QUERY_VALUE | KEY_CREATE_SUB_KEY |
                            (access & (KEY_WOW64_64KEY | KEY_WOW64_32KEY));
    UniqueKey key;
    HKEY at = parent;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        LONG rc = ERROR_INVALID_PARAMETER;  // an empty name would open the key above again
        UniqueKey next;
        if (end != start) {
            rc = ::RegCreateKeyExW(at, path.substr(start, end - start).c_str(), 0, nullptr,
                                   REG_OPTION_OPEN_LINK,
                                   (end == path.size() ? access : onTheWay) | KEY_QUERY_VALUE,
                                   nullptr, next.put(), nullptr);
        }
        key = std::move(next);  // the key above is closed only now
        if (rc == ERROR_SUCCESS && IsLinkKey(key.get())) {
            if (isLink) *isLink = true;
            rc = ERROR_ACCESS_DENIED;
        }
        if (rc != ERROR_SUCCESS) {
            ::SetLastError(static_cast<DWORD>(rc));
            return UniqueKey();
        }
        at = key.get();
        start = end + 1;
    }
    return key;
}

// The key at parent\path (parent itself, through a handle of its own, for an empty path),
// opened name by name as itself with access. Null as OpenPathItself gives it.
inline UniqueKey OpenKeyPathItself(HKEY parent, const std::wstring& path, REGSAM access,
                                   bool* isLink = nullptr) {
    if (!path.empty()) return OpenPathItself(parent, path, access, isLink);
    if (isLink) *isLink = false;
    UniqueKey key;
    const LONG rc = ::RegOpenKeyExW(parent, L"", 0, access, key.put());
    if (rc != ERROR_SUCCESS) ::SetLastError(static_cast<DWORD>(rc));
    return key;
}

// The key above path's last name, opened as OpenKeyPathItself does, and that last name in
// *last. Whoever deletes parent\path by its name goes through this, so that no link key on the
// way is followed.
inline UniqueKey OpenParentItself(HKEY parent, const std::wstring& path, REGSAM access,
                                  std::wstring* last, bool* isLink = nullptr) {
    const size_t slash = path.rfind(L'\\');
    *last = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return OpenKeyPathItself(parent, slash == std::wstring::npos ? L"" : path.substr(0, slash),
                             access, isLink);
}

// Deletes the open key itself (a link key too, not its target); it must have no sub-keys.
inline LONG DeleteOpenKey(HKEY key) {
    typedef LONG(NTAPI * NtDeleteKeyFn)(HANDLE);
    static const NtDeleteKeyFn ntDeleteKey =
        reinterpret_cast<NtDeleteKeyFn>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    if (!ntDeleteKey) return ERROR_PROC_NOT_FOUND;
    return ntDeleteKey(key) == 0 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Deletes parent\name and everything below it in view (0: the default), deepest first, each key
// through its own handle: a link key is deleted itself, never followed. An empty name is refused
// (it would name parent). A sub-key gone meanwhile counts as deleted; the first failure ends the
// walk and is returned.
inline LONG DeleteTreeItself(HKEY parent, const wchar_t* name, REGSAM view) {
    if (!name || !*name) return ERROR_INVALID_PARAMETER;
    UniqueKey key;
    LONG rc = OpenAsLink(parent, name, KEY_READ | DELETE | view, &key);
    if (rc != ERROR_SUCCESS) return rc;
    if (!IsLinkKey(key.get())) {
        std::vector<std::wstring> children;
        wchar_t child[kKeyNameChars];
        for (DWORD index = 0;; ++index) {
            DWORD chars = kKeyNameChars;
            rc = ::RegEnumKeyExW(key.get(), index, child, &chars, nullptr, nullptr, nullptr,
                                 nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) break;
            if (rc != ERROR_SUCCESS) return rc;
            children.emplace_back(child, chars);
        }
        for (const std::wstring& each : children) {
            rc = DeleteTreeItself(key.get(), each.c_str(), view);
            if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return rc;
        }
    }
    return DeleteOpenKey(key.get());
}

}  // namespace WyRegistryLink
