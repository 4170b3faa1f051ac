// CheckImages.cpp: WyCheckImages. The boxes are drawn by the system (DrawFrameControl), so they
// look like every other check box of the system at any size.
#include "CheckImages.h"

namespace WyCheckImages {

namespace {

const COLORREF kMaskColour = RGB(255, 0, 255);

// One box of side `box`, centred in a cell of side `cell`, into the image list.
void AddBox(HIMAGELIST list, int cell, int box, UINT frameState, bool blank) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, cell, cell);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all = {0, 0, cell, cell};
    HBRUSH mask = ::CreateSolidBrush(kMaskColour);
    ::FillRect(dc, &all, mask);
    ::DeleteObject(mask);
    if (!blank) {
        const int offset = (cell - box) / 2;
        RECT frame = {offset, offset, offset + box, offset + box};
        ::DrawFrameControl(dc, &frame, DFC_BUTTON, frameState | DFCS_FLAT);
    }
    ::SelectObject(dc, old);
    ::ImageList_AddMasked(list, bitmap, kMaskColour);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}

}  // namespace

UniqueImageList Create(const CDpiScale& scale, bool forTree) {
    const int cell = scale.Px(16);
    const int box = scale.Px(13);
    UniqueImageList list(::ImageList_Create(cell, cell, ILC_COLOR24 | ILC_MASK, 5, 0));
    if (!list) return list;
    if (forTree) AddBox(list.get(), cell, box, 0, true);
    AddBox(list.get(), cell, box, DFCS_BUTTONCHECK, false);
    AddBox(list.get(), cell, box, DFCS_BUTTONCHECK | DFCS_CHECKED, false);
    AddBox(list.get(), cell, box, DFCS_BUTTON3STATE | DFCS_CHECKED, false);
    AddBox(list.get(), cell, box, DFCS_BUTTONCHECK | DFCS_INACTIVE, false);
    return list;
}

}  // namespace WyCheckImages
