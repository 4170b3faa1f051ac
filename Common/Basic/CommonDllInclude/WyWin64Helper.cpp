// WyWin64Helper.cpp: the 64-bit key question, asked of the common library's helper object.
#include "Common/Basic/CommonDllInclude/WyWin64Helper.h"

// The helper-object wrapper is not built yet. Until it is, the answer is always "could not be
// had" (FALSE), which is exactly what the "(reg)" macro does when the helper is missing: it
// clears its key flag.
BOOL QueryWin64KeyState(const wchar_t*, BOOL*) { return FALSE; }
