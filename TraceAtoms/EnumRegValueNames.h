// EnumRegValueNames.h: the value names of an open registry key, shared by the registry atom and
// the typed-address atom.
#pragma once

#include <windows.h>

#include <list>
#include <string>

// Empties *names, then appends every value name of key in the registry's order. A name longer
// than 259 characters is passed over (it cannot be named in a rule anyway) and the listing goes
// on; any other error ends it. Always TRUE.
BOOL EnumRegValueNames(HKEY key, std::list<std::wstring>* names);
