#pragma once

#include <cstdint>
#include <vector>

#include "core/session/session_glance.h"

namespace lumivo {

// The two colours a tray picture is drawn in, as 0xRRGGBB: `ink` for outlines and marks, `accent`
// for what is on. On a dark taskbar light ones, on a light taskbar dark ones, and in high contrast
// the system's text colour for both: there the shapes alone tell the states apart.
struct TrayColors {
    std::uint32_t ink;
    std::uint32_t accent;

    static TrayColors forDarkTaskbar();
    static TrayColors forLightTaskbar();
    static TrayColors highContrast(std::uint32_t text);
};

// A square picture, `size` rows of `size` pixels from the top left, each pixel premultiplied
// 0xAARRGGBB (the layout of a 32-bit top-down DIB on little-endian Windows).
struct TrayPicture {
    int size = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
};

// Lumivo's eye, drawn for `state` at `size` pixels, anti-aliased, from shapes rather than a
// scaled image, so it is sharp at every size from 16 to 32 and more. The states differ in shape,
// not only in colour: off is the eye closed (its lower lid), on the eye filled with its pupil open,
// on by a rule the same with a mark at the lower right, paused the eye's outline with a pause
// sign inside.
TrayPicture drawTrayPicture(GlanceState state, const TrayColors& colors, int size);

}  // namespace lumivo
