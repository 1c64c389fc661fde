#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "ui/widgets/button_look.h"

namespace lumivo {

// Where the palette is chosen from: whether high contrast is on, and the system's colours.
struct SystemColorSource {
    std::function<bool()> highContrastOn;
    std::function<COLORREF(int index)> color;  // COLOR_* as GetSysColor answers

    // SPI_GETHIGHCONTRAST and GetSysColor.
    static SystemColorSource system();
};

// The colour `t` of the way (0 to 1) from `from` to `to`, each channel of ARGB alike.
std::uint32_t mixArgb(std::uint32_t from, std::uint32_t to, double t);

// The colours everything is painted in, by role, as opaque ARGB values. Styles and looks name
// the brand's colours (Brand::*); the painter paints each in the active palette's colour of the
// same role, so one choice recolours the page, its controls and its dialogs: the brand's own, or
// in high contrast the system's, with a solid outline on every control and no translucent
// shadows or washes.
struct Palette {
    // The brand's roles (Brand::*).
    std::uint32_t background, panel, panelInset, border, accent, green, muted, danger, textPrimary,
        onAccent, onDanger, pillOnBorder, pillOffTrack, pillOffBorder, pillOffText, secondary;
    // Parts the brand paints in colours of no role: the switch's white label and knob, its
    // shadow and its focus halo (translucent black), each at the off and the on end.
    std::uint32_t pillOnText, pillKnobOff, pillKnobOn, knobShadowOuter, knobShadowInner,
        focusHaloOff, focusHaloOn;
    // High contrast only: buttons on the system's button face with its text and an outline;
    // disabled texts in its gray text rather than faded.
    std::optional<std::uint32_t> buttonFace, buttonText, highlight, highlightText, grayText;
    // An outline for controls that have none of their own (the progress bar).
    std::optional<std::uint32_t> controlOutline;
    BYTE disabledOpacity;  // how much of a disabled label shows
    BYTE highlightTint;    // opacity of the label colour over a focused or pressed button
    bool highContrast;

    bool operator==(const Palette&) const = default;

    // The colour to paint for a brand colour, its alpha kept; any other colour as it is.
    std::uint32_t resolve(std::uint32_t argb) const;
    // How a button looks in this palette, enabled or not, focused or pressed or not.
    ButtonLook buttonLook(const ButtonLook& look, bool enabled, bool highlighted) const;
    // A line, text or knob of a control as it shows enabled or not: when disabled, faded into
    // the panel as far as a disabled label is, or in high contrast the system's gray text.
    std::uint32_t ink(std::uint32_t argb, bool enabled) const;
    // The face of a control as it shows enabled or not: when disabled, faded the same way, or
    // in high contrast the panel, on which gray text shows.
    std::uint32_t face(std::uint32_t argb, bool enabled) const;

    static Palette brand();
    static Palette highContrastFrom(const std::function<COLORREF(int)>& color);

    // The palette in use, chosen from the source on first use.
    static const Palette& active();
    // Chooses again from the source (high contrast switched, system colours changed); true when
    // the palette changed and what is shown must be repainted.
    static bool refresh();
    // Where the next refresh() looks; tests give their own.
    static void useSource(SystemColorSource source);
};

}  // namespace lumivo
