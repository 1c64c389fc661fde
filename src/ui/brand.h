#pragma once

#include <cstdint>
#include <optional>

namespace lumivo {

// A text style of the page: every text is Consolas ("mono") in one of a few sizes.
struct TextStyle {
    float size;  // logical pixels at 96 DPI
    std::uint32_t color;
    int weight;
    float lineHeight;  // multiple of size: how far apart the lines of a paragraph are

    constexpr TextStyle withHeight(float height) const {
        TextStyle style = *this;
        style.lineHeight = height;
        return style;
    }
};

// The one palette, by role, as opaque 0xAARRGGBB values.
struct Brand {
    static constexpr std::uint32_t background = 0xFF0B1320;
    static constexpr std::uint32_t panel = 0xFF121C2E;
    static constexpr std::uint32_t panelInset = 0xFF0E1726;
    static constexpr std::uint32_t border = 0xFF243149;
    static constexpr std::uint32_t accent = 0xFFF0A202;
    static constexpr std::uint32_t green = 0xFF3DDC97;
    static constexpr std::uint32_t muted = 0xFF8B9BB0;
    static constexpr std::uint32_t danger = 0xFFFF6B6B;
    static constexpr std::uint32_t textPrimary = 0xFFEEF3F8;
    static constexpr std::uint32_t onAccent = 0xFF140C00;
    static constexpr std::uint32_t onDanger = 0xFF1A0505;
    static constexpr std::uint32_t pillOnBorder = 0xFFC48A00;
    static constexpr std::uint32_t pillOffTrack = 0xFFD8DEE6;
    static constexpr std::uint32_t pillOffBorder = 0xFFB8C0CC;
    static constexpr std::uint32_t pillOffText = 0xFF8A93A1;
    static constexpr std::uint32_t secondary = 0xFF03DAC6;

    static constexpr const wchar_t* monoFamily = L"Consolas";
    static constexpr int normal = 400;
    static constexpr int bold = 700;

    static constexpr TextStyle mono(float size, std::optional<std::uint32_t> color = {},
                                    std::optional<int> weight = {}) {
        return TextStyle{size, color.value_or(textPrimary), weight.value_or(normal), 1.15f};
    }
};

// GDI's COLORREF (0x00BBGGRR) for an ARGB palette colour.
constexpr std::uint32_t toColorRef(std::uint32_t argb) {
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

}  // namespace lumivo
