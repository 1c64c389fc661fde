#include "core/window_fit.h"

#include <algorithm>

namespace lumivo {

namespace {

// A size in pixels at dpi, rounded to the nearest as the page rounds its own.
int pixelsAt(int v96, unsigned dpi) {
    return static_cast<int>((static_cast<unsigned>(v96) * dpi + 48) / 96);
}

ScreenSize outerSizeAt(const WindowFitRequest& request, unsigned pageDpi) {
    return ScreenSize{pixelsAt(request.client96.width, pageDpi) + request.frame.width,
                      pixelsAt(request.client96.height, pageDpi) + request.frame.height};
}

bool fitsInWorkArea(const WindowFitRequest& request, unsigned pageDpi) {
    const ScreenSize outer = outerSizeAt(request, pageDpi);
    return outer.width <= request.workArea.width() && outer.height <= request.workArea.height();
}

// Below the 100 % layout the page would no longer be readable; on a screen that small the
// window keeps that layout and hangs over the work area instead.
unsigned fittingDpi(const WindowFitRequest& request) {
    const unsigned smallest = std::min(request.monitorDpi, 96u);
    unsigned dpi = request.monitorDpi;
    while (dpi > smallest && !fitsInWorkArea(request, dpi)) --dpi;
    return dpi;
}

// Where `length` starts when centred in [start, start + span), then kept inside the work area
// [areaStart, areaEnd); the start edge wins when it cannot be kept inside.
int placedStart(int start, int span, int length, int areaStart, int areaEnd) {
    const int centred = start + (span - length) / 2;
    return std::max(areaStart, std::min(centred, areaEnd - length));
}

}  // namespace

WindowFit fitWindow(const WindowFitRequest& request, std::optional<ScreenRect> around) {
    const ScreenRect& area = request.workArea;
    const ScreenRect centreOf = around.value_or(area);
    const unsigned pageDpi = fittingDpi(request);
    const ScreenSize outer = outerSizeAt(request, pageDpi);
    const int left =
        placedStart(centreOf.left, centreOf.width(), outer.width, area.left, area.right);
    const int top =
        placedStart(centreOf.top, centreOf.height(), outer.height, area.top, area.bottom);
    return WindowFit{pageDpi, ScreenRect{left, top, left + outer.width, top + outer.height}};
}

}  // namespace lumivo
