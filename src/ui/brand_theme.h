#pragma once

#include <cstdint>
#include <string_view>

#include "ui/brand.h"

namespace lumivo {

// What the page does not colour itself: the window frame and the system's own parts.
struct ThemeData {
    bool dark;
    std::uint32_t pageBackground;
    std::uint32_t primary, onPrimary;
    std::uint32_t secondary, onSecondary;
    std::uint32_t error, onError;
    std::uint32_t surface, onSurface;
    std::uint32_t background, onBackground;
    const wchar_t* fontFamily;
};

struct BrandTheme {
    static constexpr std::uint32_t white = 0xFFFFFFFF;
    static constexpr std::uint32_t black = 0xFF000000;

    static constexpr ThemeData darkTheme{
        true,        Brand::background, Brand::accent, black, Brand::secondary, black,
        0xFFCF6679,  black,             Brand::panel,  white, 0xFF121212,       white,
        Brand::monoFamily};
    static constexpr ThemeData lightTheme{
        false,       0xFFF4F6FA, Brand::accent, white,      Brand::secondary, black,
        0xFFB00020,  white,      white,         0xFF1A2332, white,            black,
        Brand::monoFamily};

    // Only the exact setting "light" selects the light theme.
    static constexpr const ThemeData& forMode(std::string_view themeMode) {
        return themeMode == "light" ? lightTheme : darkTheme;
    }
};

}  // namespace lumivo
