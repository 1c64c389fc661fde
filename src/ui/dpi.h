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

// Set on a top-level window that decides the DPI its UI is laid out at: a window too large for
// its screen at the monitor's DPI shrinks its page to fit, and everything inside it follows.
inline constexpr wchar_t kLayoutDpiProperty[] = L"LumivoLayoutDpi";

inline void setLayoutDpi(HWND topLevel, UINT dpi) {
    ::SetPropW(topLevel, kLayoutDpiProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(dpi)));
}

// The DPI a window's UI is laid out at: the one its top-level window chose, else the DPI it is
// shown at (per-monitor aware); 96 when Windows cannot tell.
inline UINT dpiOf(HWND window) {
    if (!window) return 96;
    const HANDLE chosen = ::GetPropW(::GetAncestor(window, GA_ROOT), kLayoutDpiProperty);
    if (chosen) return static_cast<UINT>(reinterpret_cast<UINT_PTR>(chosen));
    const UINT dpi = ::GetDpiForWindow(window);
    return dpi != 0 ? dpi : 96;
}

}  // namespace lumivo
