// RegistryUndo.h: CRegistryUndo, "Undo registry clean": the values the last registry clean
// removed, named in a question, and each one absent now written back, in the view it came
// from. A value written again since the clean is left as it is, and said so.
#pragma once

#include <windows.h>

#include <string>

class CRegistryUndo {
public:
    // Asks, then restores; false when nothing was written (nothing to do, declined, or the
    // backup could not be had, each said in a box). *report: a line per value; *summary: the
    // counts.
    static bool Run(HWND owner, std::wstring* report, std::wstring* summary);
};
