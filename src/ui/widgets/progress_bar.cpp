/*
 * Shows a fraction from 0 to 1 as the filled left part of a track and describes it to screen
 * readers as a read-only percentage. Every change of the fraction, the constructor's included,
 * goes through setValue(), which repaints for each new value but raises an event only when the
 * rounded percentage differs.
 */
#include "ui/widgets/progress_bar.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/i18n/translation.h"
#include "ui/accessibility/accessible_object.h"
#include "ui/painter.h"
#include "ui/palette.h"
#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {
constexpr float kRadius96 = 2;
}

ProgressBar::ProgressBar(const CreateArgs& args) : _fill(args.fill), _track(args.track) {
    static const win32::WindowClass barClass(describeClass(L"LumivoProgressBar"));
    createWindow(barClass, args.parent, args.id, WS_VISIBLE);
    // Comes after createWindow(), because setValue() repaints the window and may raise an event
    // for it. _value is 0 until then, so an initial 0 changes nothing.
    setValue(args.value);
}

void ProgressBar::setValue(double value) {
    const double clamped = std::clamp(value, 0.0, 1.0);
    if (clamped == _value) return;
    // Must be worked out before _value is overwritten, as _percent() reads the old value. Going
    // from 0.501 to 0.504 stays at 50 and only repaints; going on to 0.506 makes it 51 and is
    // announced.
    const bool percentChanged = _percent() != static_cast<int>(std::lround(clamped * 100));
    _value = clamped;
    invalidate();
    if (percentChanged) {
        ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window(), OBJID_CLIENT, CHILDID_SELF);
    }
}

int ProgressBar::_percent() const { return static_cast<int>(std::lround(_value * 100)); }

LRESULT ProgressBar::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto describe = [this] {
        // The name is read from the window text at each query, so a new text needs no further call
        // here. The buffer cuts it at 511 characters.
        wchar_t name[512] = {};
        ::GetWindowTextW(window(), name, 512);
        return AccessibleFacts{.role = ROLE_SYSTEM_PROGRESSBAR,
                               .name = name,
                               .value = win32::widen(fill(
                                   tr("{percent}%"), {{"percent", std::to_string(_percent())}})),
                               .state = STATE_SYSTEM_READONLY};
    };
    // The empty last argument is the default action: a bar has nothing to press.
    if (const auto answered =
            answerAccessibility(window(), message, wParam, lParam, describe, {})) {
        return *answered;
    }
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
    // The track is painted at full width first, and the filled part goes over it.
    painter.roundRect(track, kRadius96, _track, std::nullopt);
    // At 0 no fill is drawn, rather than a rounded shape of no width.
    if (_value > 0) {
        RECT filled = track;
        // Adding 0.5 before the cast rounds to the nearest unit: 200 units at 0.333 are 66.6, so
        // 67 are filled.
        filled.right = track.left + static_cast<LONG>((track.right - track.left) * _value + 0.5);
        painter.roundRect(filled, kRadius96, _fill, std::nullopt);
    }
    // The palette may want the bar's bounds shown whatever its colours.
    if (const auto outline = Palette::active().controlOutline) {
        painter.roundRect(track, kRadius96, std::nullopt, *outline);
    }
    ::RestoreDC(dc, saved);
}

}  // namespace lumivo
