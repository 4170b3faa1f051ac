// ClipboardText.h: puts text on the clipboard (opened without an owner window), for the
// clipboard tests and the demo's seeding program.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

namespace WyTest {

inline bool PutClipboardText(const std::wstring& text) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return false;
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool done = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!done) GlobalFree(memory);  // the clipboard took ownership only on success
    CloseClipboard();
    return done;
}

}  // namespace WyTest
