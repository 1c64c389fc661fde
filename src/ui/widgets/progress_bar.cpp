#include "ui/widgets/progress_bar.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/painter.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {
constexpr float kRadius96 = 2;
}

ProgressBar::ProgressBar(const CreateArgs& args) : _fill(args.fill), _track(args.track) {
    static const win32::WindowClass barClass(describeClass(L"LumivoProgressBar"));
    createWindow(barClass, args.parent, args.id, WS_VISIBLE);
    setValue(args.value);
}

void ProgressBar::setValue(double value) {
    const double clamped = std::clamp(value, 0.0, 1.0);
    if (clamped == _value) return;
    _value = clamped;
    invalidate();
}

LRESULT ProgressBar::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case PBM_GETPOS:
            return static_cast<LRESULT>(_value * 100);
        default:
            return defaultHandling(message, wParam, lParam);
    }
}

void ProgressBar::paint(HDC dc) {
    paintParentBackground(dc);
    const int saved = ::SaveDC(dc);
    useParentCoordinates(dc);
    Painter painter(dc, dpi());
    const RECT track = bounds96();
    painter.roundRect(track, kRadius96, _track, std::nullopt);
    if (_value > 0) {
        RECT filled = track;
        filled.right = track.left + static_cast<LONG>((track.right - track.left) * _value + 0.5);
        painter.roundRect(filled, kRadius96, _fill, std::nullopt);
    }
    ::RestoreDC(dc, saved);
}

}  // namespace lumivo
