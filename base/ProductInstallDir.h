// ProductInstallDir.h: the one rule for the product's install folder, which the engine, the
// suite's libraries and the host all follow: "InstallDir" of the product's machine key, read
// from the 64-bit view when a 32-bit process runs on 64-bit Windows (where the installer, a
// 64-bit program, writes it).
#pragma once

#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "ProductRegistry.h"
#include "UniqueHandle.h"

namespace WyRegistry {

// The install folder: a REG_SZ or REG_EXPAND_SZ value (expanded), of any length, without its
// trailing backslashes (a drive root keeps its own: "C:\" and "C:" differ). Returns false and
// leaves *dir untouched when the key or the value is missing, of another type or empty, or
// memory runs out.
inline bool ReadInstallDir(std::wstring* dir) noexcept {
    BOOL wow64 = FALSE;
    const REGSAM view =
        ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64 ? KEY_WOW64_64KEY : 0;
    UniqueKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE | view,
                        key.put()) != ERROR_SUCCESS)
        return false;
    // With expansion on, RRF_RT_REG_SZ takes REG_EXPAND_SZ too (RRF_RT_REG_EXPAND_SZ would be
    // refused without RRF_NOEXPAND).
    const DWORD flags = RRF_RT_REG_SZ;
    DWORD bytes = 0;
    if (::RegGetValueW(key.get(), nullptr, kInstallDir, flags, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS)
        return false;
    try {
        // The value may grow between the two calls: retry a few times with the size reported.
        for (int attempt = 0; attempt < 4; ++attempt) {
            std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
            bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
            const LONG rc =
                ::RegGetValueW(key.get(), nullptr, kInstallDir, flags, nullptr, buffer.data(),
                               &bytes);
            if (rc == ERROR_MORE_DATA) continue;
            if (rc != ERROR_SUCCESS) return false;
            buffer.back() = L'\0';
            std::wstring value(buffer.data());
            while (value.size() > 3 && value.back() == L'\\') value.pop_back();
            if (value.empty()) return false;
            dir->swap(value);
            return true;
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

}  // namespace WyRegistry
