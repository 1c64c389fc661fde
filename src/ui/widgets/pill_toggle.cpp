/*
 * Draws an on/off switch with a sliding knob and reports taps as requests. A tap ends in
 * _requestChange(), which hands onChanged the opposite of _value and changes nothing itself; the
 * new state shows once setValue() is called. setValue() changes _value at once, and with
 * animations on a timer then moves _knob after it, so the label and the accessible state run ahead
 * of the knob. Each tick works out _knob from the clock and repaints, and the tick that finds the
 * time used up stops the timer.
 */
#include "ui/widgets/pill_toggle.h"

#include <cstdint>

#include "core/i18n/translation.h"
#include "ui/accessibility/accessible_object.h"
#include "ui/animations.h"
#include "ui/brand.h"
#include "ui/painter.h"
#include "ui/palette.h"
#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {

using namespace std::chrono_literals;

constexpr auto kAnimation = 160ms;
constexpr UINT_PTR kAnimationTimer = 1;
// Sets only how often the knob is redrawn. Its position comes from the elapsed time, so late or
// skipped ticks do not slow it down.
constexpr UINT kFrameMs = 10;

// Geometry in 96-DPI units, from the pill's top left corner.
constexpr int kWidth96 = 64;
constexpr int kHeight96 = 28;
constexpr float kRadius96 = 14;
constexpr int kKnob96 = 22;
// (28 - 22) / 2 = 3 units of space around the resting knob.
constexpr int kKnobInset96 = (kHeight96 - kKnob96) / 2;
// 64 - 22 - 2 * 3 = 36: the knob's left edge moves from 3 to 39, where its right edge is at 61,
// again 3 short of the pill's end.
constexpr int kKnobTravel96 = kWidth96 - kKnob96 - 2 * kKnobInset96;
constexpr int kFocusHalo96 = 2;

constexpr TextStyle kLabel = Brand::mono(10, {}, Brand::bold);

RECT offset(RECT r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

RECT inflate(RECT r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// Bit 30 of lParam tells that the key was already down before this message.
bool isRepeat(LPARAM keyFlags) { return (keyFlags & (1 << 30)) != 0; }

// A language's word for a state may be longer than the pill holds at the label's size.
constexpr float kSmallestLabelSize = 8;

}  // namespace

// The knob starts at the end that matches the value, so a new pill appears without an animation.
PillToggle::PillToggle(const CreateArgs& args)
    : _name(args.name), _value(args.value), _knob(args.value ? 1 : 0) {
    static const win32::WindowClass pillClass(describeClass(L"LumivoPillToggle"));
    createWindow(pillClass, args.parent, args.id, WS_VISIBLE | WS_TABSTOP);
}

void PillToggle::setValue(bool value) {
    // Setting the shown value again neither restarts a running animation nor raises an event.
    if (value == _value) return;
    _value = value;
    if (animationsWanted()) {
        // Starts from where the knob is now, so a change in mid-animation turns it around without
        // a jump: reversed at 0.6, it goes from 0.6 to 0 in a fresh 160 ms. Setting the timer
        // again under the same id replaces the running one.
        _knobFrom = _knob;
        _animationStart = Clock::now();
        ::SetTimer(window(), kAnimationTimer, kFrameMs, nullptr);
    } else {
        // Animations are off: the knob is at the other end at once.
        ::KillTimer(window(), kAnimationTimer);
        // The timer is stopped first, since a tick of an earlier animation could move the knob off
        // this end again.
        _knob = value ? 1 : 0;
    }
    invalidate();
    ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window(), OBJID_CLIENT, CHILDID_SELF);
}

LRESULT PillToggle::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto describe = [this] {
        return AccessibleFacts{.role = ROLE_SYSTEM_CHECKBUTTON,
                               .name = _name,
                               .description = description(),
                               .defaultAction = win32::widen(_value ? tr("Uncheck") : tr("Check")),
                               .state = _value ? STATE_SYSTEM_CHECKED : 0};
    };
    // A screen reader's default action takes the same path as a tap, enabled check included.
    if (const auto answered = answerAccessibility(window(), message, wParam, lParam, describe,
                                                  [this] { _requestChange(); })) {
        return *answered;
    }
    switch (message) {
        case WM_TIMER:
            if (wParam == kAnimationTimer) _advanceAnimation();
            return 0;
        case WM_LBUTTONDOWN:
            // The pill has no pressed look, so the result of beginPress() is not needed.
            beginPress();
            return 0;
        case WM_LBUTTONUP:
            if (endPressInside(lParam)) _requestChange();
            return 0;
        case WM_KEYDOWN:
            // Every key but Space goes to the parent, Enter included. Space acts when pressed, not
            // when released, so repeats must be dropped or a held key would keep asking for
            // changes.
            if (wParam != VK_SPACE) {
                ::SendMessageW(::GetParent(window()), message, wParam, lParam);
            } else if (!isRepeat(lParam)) {
                _requestChange();
            }
            return 0;
        case WM_GETDLGCODE:
            return DLGC_BUTTON;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            invalidate();
            return 0;
        case WM_UPDATEUISTATE:
            invalidate();
            // Default handling updates the flags that decide whether focus cues show; the repaint
            // then follows them.
            return defaultHandling(message, wParam, lParam);
        default:
            return defaultHandling(message, wParam, lParam);
    }
}

void PillToggle::_advanceAnimation() {
    // Dividing two durations gives a plain ratio: 40 ms into the 160 ms is 0.25.
    const double progress = std::chrono::duration<double>(Clock::now() - _animationStart) /
                            std::chrono::duration<double>(kAnimation);
    const double target = _value ? 1 : 0;
    if (progress >= 1) {
        // The last frame shows exactly the end state.
        _knob = target;
        ::KillTimer(window(), kAnimationTimer);
    } else {
        // Linear between start and target: from 1 towards 0 at progress 0.25, the knob is at 1 +
        // (0 - 1) * 0.25 = 0.75.
        _knob = _knobFrom + (target - _knobFrom) * progress;
    }
    invalidate();
}

void PillToggle::_requestChange() {
    // A disabled pill ignores every kind of request here, whichever input it came from.
    if (!isEnabled()) return;
    const bool requested = !_value;
    // A copy, because the callback may destroy this pill (and with it onChanged).
    const std::function<void(bool)> callback = onChanged;
    if (callback) callback(requested);
}

void PillToggle::paint(HDC dc) {
    paintParentBackground(dc);
    const int saved = ::SaveDC(dc);
    useParentCoordinates(dc);
    Painter painter(dc, dpi());
    const Palette& palette = Palette::active();
    // A locked switch must not look like one a click would flip.
    const bool enabled = isEnabled();
    const RECT bounds = bounds96();
    // The pill keeps its fixed size at the top left corner, however large the window is.
    const RECT pill{bounds.left, bounds.top, bounds.left + kWidth96, bounds.top + kHeight96};
    // _knob also serves as the mixing weight, so fill and outline reach their end colours together
    // with the knob.
    painter.roundRect(
        pill, kRadius96,
        palette.face(mixArgb(palette.pillOffTrack, palette.accent, _knob), enabled),
        palette.ink(mixArgb(palette.pillOffBorder, palette.pillOnBorder, _knob), enabled));

    // The label names the state shown; only the colours and the knob travel.
    const int knobLeft = pill.left + kKnobInset96 + static_cast<int>(kKnobTravel96 * _knob + 0.5);
    // The 0.5 above rounds the travel to the nearest unit: at _knob 0.3 it is 36 * 0.3 = 10.8, so
    // 11, and the knob starts 14 units from the pill's left.
    const RECT knob{knobLeft, pill.top + kKnobInset96, knobLeft + kKnob96,
                    pill.top + kKnobInset96 + kKnob96};
    // The part a resting knob leaves free, 39 units either way: 0 to 39 when on, 25 to 64 when
    // off. It follows _value, so a moving knob may cross the label and is painted after it.
    const RECT room =
        _value ? RECT{pill.left, pill.top, pill.right - kKnob96 - kKnobInset96, pill.bottom}
               : RECT{pill.left + kKnob96 + kKnobInset96, pill.top, pill.right, pill.bottom};
    const std::wstring label = win32::widen(_value ? tr("ON") : tr("OFF"));
    TextStyle style = painter.fitting(label, kLabel, room.right - room.left, kSmallestLabelSize);
    style.color = palette.ink(_value ? palette.pillOnText : palette.pillOffText, enabled);
    painter.text(room, label, style, TextAlign::center);

    // The halo is painted before the knob, which covers its middle and leaves a ring 2 units wide.
    if (::GetFocus() == window() && showsFocusCues()) {
        painter.roundRect(inflate(knob, kFocusHalo96), kKnob96,
                          mixArgb(palette.focusHaloOff, palette.focusHaloOn, _knob), std::nullopt);
    }
    // Both shadows sit 1 unit lower than the knob and the outer one is 1 unit larger on each side.
    // They must be painted before the knob, so that only their edges show.
    painter.roundRect(offset(inflate(knob, 1), 0, 1), kKnob96, palette.knobShadowOuter,
                      std::nullopt);
    painter.roundRect(offset(knob, 0, 1), kKnob96, palette.knobShadowInner, std::nullopt);
    painter.roundRect(knob, kKnob96,
                      palette.ink(mixArgb(palette.pillKnobOff, palette.pillKnobOn, _knob), enabled),
                      std::nullopt);
    ::RestoreDC(dc, saved);
}

}  // namespace lumivo
