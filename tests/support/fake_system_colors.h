#pragma once

#include <windows.h>

#include <cstdint>
#include <map>

#include "ui/palette.h"

namespace lumivo::testing {

// High contrast as the system would report it, with colours of its own that no brand colour
// matches, so that a painted pixel tells which one it is; the system's own source comes back
// when it goes away. Nothing is repainted until the program is told (WM_SETTINGCHANGE,
// WM_SYSCOLORCHANGE or Palette::refresh()).
class FakeSystemColors {
public:
    // 0xRRGGBB per COLOR_* index.
    std::map<int, std::uint32_t> colors{
        {COLOR_WINDOW, 0x101010},        {COLOR_WINDOWTEXT, 0xF0F0F0}, {COLOR_HIGHLIGHT, 0x1AEBFF},
        {COLOR_HIGHLIGHTTEXT, 0x050505}, {COLOR_BTNFACE, 0x202040},    {COLOR_BTNTEXT, 0xFFFF00},
        {COLOR_GRAYTEXT, 0x3FF23F},
    };
    bool highContrast = false;

    FakeSystemColors() {
        Palette::useSource({[this] { return highContrast; },
                            [this](int index) {
                                const std::uint32_t rgb = colors.at(index);
                                return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
                            }});
    }
    ~FakeSystemColors() {
        Palette::useSource(SystemColorSource::system());
        Palette::refresh();
    }
    FakeSystemColors(const FakeSystemColors&) = delete;
    FakeSystemColors& operator=(const FakeSystemColors&) = delete;

    std::uint32_t operator[](int index) const { return colors.at(index); }
};

}  // namespace lumivo::testing
