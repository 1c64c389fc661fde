#pragma once

#include <optional>

namespace lumivo {

// A rectangle of screen pixels as Windows gives it: right and bottom are one past the edge.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// What decides the size and place of a window whose page is designed in 96-DPI units.
struct WindowFitRequest {
    unsigned monitorDpi = 96;
    // The monitor's work area: its rectangle less the taskbar and other docked bars.
    ScreenRect workArea;
    // The client area as designed, in 96-DPI units.
    ScreenSize client96;
    // What the title bar and the borders add to the client area at monitorDpi.
    ScreenSize frame;
};

struct WindowFit {
    // What the page lays itself out at: the monitor's DPI, unless the window would not fit in
    // the work area at it; then the largest DPI that fits, but never below 96.
    unsigned pageDpi = 96;
    // The outer rectangle: centred where asked, then moved inside the work area. A window
    // larger than the work area keeps its top left corner (the title bar) on screen.
    ScreenRect window;
};

// The window's scale and place; centred in `around` (its current rectangle), or in the work
// area without one.
WindowFit fitWindow(const WindowFitRequest& request, std::optional<ScreenRect> around = {});

}  // namespace lumivo
