// EnumRegValueNames.h: the values of an open registry key as its listing gives them, shared by
// the registry atom and the typed-address atom. Names are kept whole by their counted length: a
// name may hold a NUL and have up to 16,383 characters.
#pragma once

#include <windows.h>

#include <list>
#include <string>
#include <vector>

// One value as the listing saw it.
struct RegValueSeen {
    std::wstring strName;
    std::wstring strDataHash;  // its type and a hash of its data (WyRegistryValue::DataHash)
};

// Empties *names, then appends every value name of key (opened with KEY_QUERY_VALUE) in the
// registry's order; the first error ends the listing. Always TRUE.
BOOL EnumRegValueNames(HKEY key, std::list<std::wstring>* names);
// The same listing, each value with its type and data hash.
BOOL EnumRegValues(HKEY key, std::vector<RegValueSeen>* values);
