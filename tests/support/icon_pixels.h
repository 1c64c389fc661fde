#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "win32/unique_handle.h"

namespace lumivo::testing {

// The icon's colour bitmap as 32-bit top-down pixels, as GetDIBits reads them back.
inline std::vector<std::uint32_t> pixelsOf(HICON icon, int& width) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {};
    const win32::UniqueBitmap color(info.hbmColor), mask(info.hbmMask);
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    width = bitmap.bmWidth;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(bitmap.bmWidth * bitmap.bmHeight));
    const win32::WindowDc screen(nullptr);
    GetDIBits(screen.get(), info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &format,
              DIB_RGB_COLORS);
    return pixels;
}

// The same, for a caller that knows the size.
inline std::vector<std::uint32_t> pixelsOf(HICON icon) {
    int width = 0;
    return pixelsOf(icon, width);
}

}  // namespace lumivo::testing
