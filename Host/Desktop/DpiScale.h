// DpiScale.h: CDpiScale, the dots per inch of the monitor a window is on, and sizes and the
// message font scaled to it. The per-monitor calls are looked up at run time: older systems
// have only the one system-wide value.
#pragma once

#include <windows.h>

#include "GuiHandles.h"

class CDpiScale {
public:
    explicit CDpiScale(UINT dpi = kBaseDpi) : m_nDpi(dpi ? dpi : kBaseDpi) {}

    static const UINT kBaseDpi = 96;
    // The window's DPI where the system tells it per window, else the screen's.
    static UINT ForWindow(HWND hwnd);

    UINT Dpi() const { return m_nDpi; }
    // A length given at 96 DPI, at this DPI.
    int Px(int at96) const { return ::MulDiv(at96, static_cast<int>(m_nDpi), kBaseDpi); }
    // The system's message font (the one dialogs use) at this DPI.
    UniqueFont MessageFont() const;
    // A system metric at this DPI.
    int Metric(int index) const;

private:
    UINT m_nDpi;
};
