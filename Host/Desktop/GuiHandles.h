// GuiHandles.h: owners of the window system's handles the desktop app creates, on the shared
// move-only template (fonts, image lists, menus).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "UniqueHandle.h"

namespace WyGuiHandleTraits {

struct Font {
    typedef HFONT Type;
    static Type Invalid() { return nullptr; }
    static DWORD Close(Type h) { return ::DeleteObject(h) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }
};
struct ImageList {
    typedef HIMAGELIST Type;
    static Type Invalid() { return nullptr; }
    static DWORD Close(Type h) {
        return ::ImageList_Destroy(h) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    }
};
struct Menu {
    typedef HMENU Type;
    static Type Invalid() { return nullptr; }
    static DWORD Close(Type h) { return WyHandleTraits::ErrorOf(::DestroyMenu(h)); }
};

}  // namespace WyGuiHandleTraits

typedef UniqueAny<WyGuiHandleTraits::Font> UniqueFont;
typedef UniqueAny<WyGuiHandleTraits::ImageList> UniqueImageList;
typedef UniqueAny<WyGuiHandleTraits::Menu> UniqueMenu;
