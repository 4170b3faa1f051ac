// WyWin64Helper.h: whether a registry key must also be looked at in the 64-bit view.
#pragma once

#include <windows.h>

// keyPath: "ROOT\sub\key". On TRUE, *state holds the key's 64-bit answer; on FALSE *state is
// untouched.
BOOL QueryWin64KeyState(const wchar_t* keyPath, BOOL* state);
