/*
 * Keeps the one palette the program paints with, either the brand's colours or, under high
 * contrast, the system's. Styles go on naming brand colours, and resolve swaps them for the active
 * palette's colour of the same role when they are painted. The palette is chosen on first use and
 * then stays until refresh chooses again; replacing the colour source does not by itself change a
 * palette already chosen.
 */
#include "ui/palette.h"

#include <utility>

namespace lumivo {

namespace {

constexpr std::uint32_t kRgb = 0x00FFFFFF;
constexpr std::uint32_t kAlpha = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// The roles that styles and looks name by their brand colour.
constexpr std::uint32_t Palette::*kBrandRoles[] = {
    &Palette::background,   &Palette::panel,         &Palette::panelInset,  &Palette::border,
    &Palette::accent,       &Palette::green,         &Palette::muted,       &Palette::danger,
    &Palette::textPrimary,  &Palette::onAccent,      &Palette::onDanger,    &Palette::pillOnBorder,
    &Palette::pillOffTrack, &Palette::pillOffBorder, &Palette::pillOffText, &Palette::secondary,
};

// COLORREF keeps red in the lowest byte, ARGB keeps blue there: 0x000080FF becomes 0xFFFF8000.
std::uint32_t opaque(COLORREF color) {
    return kAlpha | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

bool sameRgb(std::uint32_t a, std::uint32_t b) { return (a & kRgb) == (b & kRgb); }

bool highContrastIsOn() {
    HIGHCONTRASTW setting{};
    // The system call needs the size filled in first. If the call fails, high contrast counts as
    // off.
    setting.cbSize = sizeof setting;
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) &&
           (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

SystemColorSource& source() {
    static SystemColorSource current = SystemColorSource::system();
    return current;
}

Palette chooseFrom(const SystemColorSource& from) {
    return from.highContrastOn() ? Palette::highContrastFrom(from.color) : Palette::brand();
}

Palette& activePalette() {
    static Palette palette = chooseFrom(source());
    return palette;
}

}  // namespace

SystemColorSource SystemColorSource::system() {
    return {highContrastIsOn, [](int index) { return ::GetSysColor(index); }};
}

Palette Palette::brand() {
    Palette p{};
    p.background = Brand::background;
    p.panel = Brand::panel;
    p.panelInset = Brand::panelInset;
    p.border = Brand::border;
    p.accent = Brand::accent;
    p.green = Brand::green;
    p.muted = Brand::muted;
    p.danger = Brand::danger;
    p.textPrimary = Brand::textPrimary;
    p.onAccent = Brand::onAccent;
    p.onDanger = Brand::onDanger;
    p.pillOnBorder = Brand::pillOnBorder;
    p.pillOffTrack = Brand::pillOffTrack;
    p.pillOffBorder = Brand::pillOffBorder;
    p.pillOffText = Brand::pillOffText;
    p.secondary = Brand::secondary;
    p.pillOnText = kWhite;
    p.pillKnobOff = p.pillKnobOn = kWhite;
    // The knob's soft shadow (black at 25 %, 1 down, blur 2), as two translucent discs.
    p.knobShadowOuter = 0x18000000;
    // Where the discs overlap, 24/255 and 40/255 of black add up to about 24 %, close to the
    // intended 25 %.
    p.knobShadowInner = 0x28000000;
    p.focusHaloOff = p.focusHaloOn = 0x40000000;
    p.disabledOpacity = 97;  // 38 %
    p.highlightTint = 0x1F;  // 12 %
    p.highContrast = false;
    return p;
}

Palette Palette::highContrastFrom(const std::function<COLORREF(int)>& color) {
    const std::uint32_t window = opaque(color(COLOR_WINDOW));
    const std::uint32_t text = opaque(color(COLOR_WINDOWTEXT));
    const std::uint32_t highlight = opaque(color(COLOR_HIGHLIGHT));
    const std::uint32_t highlightText = opaque(color(COLOR_HIGHLIGHTTEXT));
    Palette p{};
    p.background = p.panel = p.panelInset = p.pillOffTrack = window;
    p.border = p.pillOnBorder = p.pillOffBorder = text;
    p.green = p.muted = p.textPrimary = p.pillOffText = p.secondary = text;
    // What the brand marks out (the power button, captions, a switch that is on) is highlighted.
    p.accent = p.danger = highlight;
    // Text on a highlight takes the system's matching text colour, because only the pair is meant
    // to be readable together.
    p.onAccent = p.onDanger = p.pillOnText = highlightText;
    p.pillKnobOff = text;
    p.pillKnobOn = highlightText;
    p.knobShadowOuter = p.knobShadowInner = 0;  // nothing translucent
    p.focusHaloOff = highlight;
    p.focusHaloOn = text;
    p.buttonFace = opaque(color(COLOR_BTNFACE));
    p.buttonText = opaque(color(COLOR_BTNTEXT));
    p.highlight = highlight;
    p.highlightText = highlightText;
    p.grayText = opaque(color(COLOR_GRAYTEXT));
    p.controlOutline = text;
    p.disabledOpacity = 255;
    p.highlightTint = 0;  // buttonLook highlights instead
    p.highContrast = true;
    return p;
}

std::uint32_t Palette::resolve(std::uint32_t argb) const {
    if (!highContrast) return argb;
    // The lookup needs the brand's colours as keys, since this palette's own roles already hold
    // system colours.
    static const Palette brandPalette = brand();
    for (const auto role : kBrandRoles) {
        // Alpha is left out of the match and carried over, so a wash of accent at 0x1F becomes the
        // highlight colour at 0x1F. The first matching role wins if two share a colour.
        if (sameRgb(argb, brandPalette.*role)) return (argb & kAlpha) | (this->*role & kRgb);
    }
    return argb;
}

ButtonLook Palette::buttonLook(const ButtonLook& look, bool enabled, bool highlighted) const {
    if (!highContrast) return look;
    // System buttons: each with an outline, so that it shows as a button; the focused or pressed
    // one highlighted, as the system highlights what the keyboard is on.
    ButtonLook adapted = look;
    // A disabled button is never highlighted, even when the caller asks for it.
    adapted.fill = highlighted && enabled ? highlight : buttonFace;
    adapted.outline = enabled ? buttonText : grayText;
    // Reading these without a check relies on highContrastFrom having set them all, which the
    // early return above ensures.
    adapted.label.color = !enabled ? *grayText : highlighted ? *highlightText : *buttonText;
    return adapted;
}

std::uint32_t Palette::ink(std::uint32_t argb, bool enabled) const {
    if (enabled) return argb;
    // Only the high contrast palette sets grayText, so the brand palette goes on to the mix below.
    if (grayText) return (argb & kAlpha) | (*grayText & kRgb);
    // At 97/255 a channel of 220 over a panel channel of 20 comes to 96.
    return mixArgb(panel, argb, disabledOpacity / 255.0);
}

std::uint32_t Palette::face(std::uint32_t argb, bool enabled) const {
    if (enabled) return argb;
    if (highContrast) return (argb & kAlpha) | (panel & kRgb);
    return mixArgb(panel, argb, disabledOpacity / 255.0);
}

// Mixes all four bytes, alpha included. t must lie within 0 to 1, or a channel could leave its
// byte and spill into the next. Adding 0.5 before the cast rounds to nearest: halfway from 10 to
// 13 gives 12.
std::uint32_t mixArgb(std::uint32_t from, std::uint32_t to, double t) {
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = (from >> shift) & 0xFF;
        const double b = (to >> shift) & 0xFF;
        mixed |= static_cast<std::uint32_t>(a + (b - a) * t + 0.5) << shift;
    }
    return mixed;
}

const Palette& Palette::active() { return activePalette(); }

bool Palette::refresh() {
    Palette chosen = chooseFrom(source());
    // On the very first use activePalette has just chosen from the same source, so this normally
    // reports no change.
    if (chosen == activePalette()) return false;
    // Assigned in place: references from active() stay valid but show the new colours.
    activePalette() = std::move(chosen);
    return true;
}

// Call before the palette's first use, or follow with refresh, for the new source to show.
void Palette::useSource(SystemColorSource from) { source() = std::move(from); }

}  // namespace lumivo
