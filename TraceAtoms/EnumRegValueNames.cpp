// EnumRegValueNames.cpp: listing a key's value names (see EnumRegValueNames.h).
#include "TraceAtoms/EnumRegValueNames.h"

BOOL EnumRegValueNames(HKEY key, std::list<std::wstring>* names) {
    names->clear();
    wchar_t name[260];
    for (DWORD index = 0;; ++index) {
        DWORD length = ARRAYSIZE(name);
        LONG rc = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        // One long name must not hide the values after it: only the end of the list, or a
        // failure of the key itself, stops the walk.
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) break;
        names->emplace_back(name, length);
    }
    return TRUE;
}
