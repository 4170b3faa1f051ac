// DpiScale.cpp: CDpiScale.
#include "DpiScale.h"

namespace {

typedef UINT(WINAPI* GetDpiForWindowFn)(HWND);
typedef BOOL(WINAPI* SystemParametersInfoForDpiFn)(UINT, UINT, PVOID, UINT, UINT);
typedef int(WINAPI* GetSystemMetricsForDpiFn)(int, UINT);

// The per-monitor calls of user32, resolved once; null on systems without them.
struct DpiCalls {
    DpiCalls() {
        HMODULE user = ::GetModuleHandleW(L"user32.dll");
        forWindow = reinterpret_cast<GetDpiForWindowFn>(
            reinterpret_cast<void*>(::GetProcAddress(user, "GetDpiForWindow")));
        parameters = reinterpret_cast<SystemParametersInfoForDpiFn>(
            reinterpret_cast<void*>(::GetProcAddress(user, "SystemParametersInfoForDpi")));
        metrics = reinterpret_cast<GetSystemMetricsForDpiFn>(
            reinterpret_cast<void*>(::GetProcAddress(user, "GetSystemMetricsForDpi")));
    }
    GetDpiForWindowFn forWindow;
    SystemParametersInfoForDpiFn parameters;
    GetSystemMetricsForDpiFn metrics;
};

const DpiCalls& Calls() {
    static const DpiCalls calls;
    return calls;
}

UINT ScreenDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : CDpiScale::kBaseDpi;
}

}  // namespace

UINT CDpiScale::ForWindow(HWND hwnd) {
    if (hwnd && Calls().forWindow) {
        const UINT dpi = Calls().forWindow(hwnd);
        if (dpi) return dpi;
    }
    return ScreenDpi();
}

UniqueFont CDpiScale::MessageFont() const {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (Calls().parameters &&
        Calls().parameters(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, m_nDpi))
        return UniqueFont(::CreateFontIndirectW(&metrics.lfMessageFont));
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return UniqueFont();  // the caller keeps the controls' own font
    // The system value is for the screen's DPI.
    metrics.lfMessageFont.lfHeight = ::MulDiv(
        metrics.lfMessageFont.lfHeight, static_cast<int>(m_nDpi), static_cast<int>(ScreenDpi()));
    return UniqueFont(::CreateFontIndirectW(&metrics.lfMessageFont));
}

int CDpiScale::Metric(int index) const {
    if (Calls().metrics) return Calls().metrics(index, m_nDpi);
    return ::MulDiv(::GetSystemMetrics(index), static_cast<int>(m_nDpi),
                    static_cast<int>(ScreenDpi()));
}
