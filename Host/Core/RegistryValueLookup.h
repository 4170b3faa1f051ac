// RegistryValueLookup.h: whether a registry value is there, looked for as the engine's registry
// atom reaches it: in its view, its key opened from the root name by name, each key as itself,
// and the value by its counted name (it may hold a NUL, where the library's value calls would
// end it and name another value).
#pragma once

#include <windows.h>

#include <string>

namespace WyRegistryValueLookup {

enum class Found { kThere, kGone, kUnknown };

// keyPath is "ROOT\sub\key"; view is 0 or KEY_WOW64_64KEY. kUnknown when the library is
// missing, the path is not one, or the key cannot be looked into (a link key on the way, or one
// the user may not read).
Found Look(const std::wstring& keyPath, const std::wstring& name, REGSAM view);

}  // namespace WyRegistryValueLookup
