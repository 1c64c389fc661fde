#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace lumivo::testing {

// What a window shows, its children included, read back pixel by pixel as 0xRRGGBB: printed
// through WM_PRINT, the way a dialog's barrier pictures the page, or copied from the screen.
class Picture {
public:
    explicit Picture(HWND window);
    static Picture fromScreen(HWND window);
    std::uint32_t at(int x, int y) const;
    int width() const { return _width; }
    int height() const { return _height; }

private:
    Picture() = default;
    void _read(HBITMAP bitmap);

    int _width = 0;
    int _height = 0;
    std::vector<std::uint32_t> _pixels;
};

// Whether a pixel is within tolerance of an ARGB palette colour in every channel.
bool isNear(std::uint32_t rgb, std::uint32_t argb, int tolerance = 0);

}  // namespace lumivo::testing
