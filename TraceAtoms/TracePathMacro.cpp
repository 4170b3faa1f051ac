// TracePathMacro.cpp: rule-path macro expansion (being filled in).
#include "TraceAtoms/TracePathMacro.h"

BOOL ExpandTracePath(std::wstring& out, const BOOL&, std::wstring path, BOOL&) {
    out = path;
    return TRUE;
}
