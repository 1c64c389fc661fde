#pragma once

#include <windows.h>

#include <cmath>

namespace lumivo {

// The UI is designed in 96-DPI units; this is the one place where they become device pixels.
inline int scaleTo(double v96, UINT dpi) { return static_cast<int>(std::lround(v96 * dpi / 96.0)); }

// Edges are scaled one by one, so rectangles that touch at 96 DPI still touch when scaled.
inline RECT scaleTo(RECT r96, UINT dpi) {
    return RECT{scaleTo(r96.left, dpi), scaleTo(r96.top, dpi), scaleTo(r96.right, dpi),
                scaleTo(r96.bottom, dpi)};
}

// Device pixels back in 96-DPI units, rounded up so that what was measured still fits.
inline int unscaleFrom(int px, UINT dpi) {
    return static_cast<int>(std::ceil(px * 96.0 / dpi - 1e-9));
}

// The DPI a window is shown at (per-monitor aware), 96 when Windows cannot tell.
inline UINT dpiOf(HWND window) {
    const UINT dpi = window ? ::GetDpiForWindow(window) : 0;
    return dpi != 0 ? dpi : 96;
}

}  // namespace lumivo
