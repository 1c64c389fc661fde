#include "ui/widgets/check_box.h"

#include "core/i18n/translation.h"
#include "ui/accessibility/accessible_object.h"
#include "ui/brand.h"
#include "ui/painter.h"
#include "ui/palette.h"
#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {

constexpr float kRadius96 = 4;
constexpr int kFocusInset96 = 2;
constexpr TextStyle kTickedLabel = Brand::mono(9, Brand::onAccent, Brand::bold);
constexpr TextStyle kClearLabel = Brand::mono(9, Brand::muted, Brand::bold);
// A language's short day name may be longer than the box holds at the label's size.
constexpr float kSmallestLabelSize = 7;

// Bit 30 of a key message is set when the key was already down, which marks the repeats of a held
// key.
bool isRepeat(LPARAM keyFlags) { return (keyFlags & (1 << 30)) != 0; }

}  // namespace

CheckBox::CheckBox(const CreateArgs& args)
    : _label(args.label), _name(args.name), _value(args.value) {
    // Static, so one window class, made with the first box, serves all of them.
    static const win32::WindowClass boxClass(describeClass(L"LumivoCheckBox"));
    createWindow(boxClass, args.parent, args.id, WS_VISIBLE | WS_TABSTOP);
}

void CheckBox::setValue(bool value) {
    // Setting the same value again neither repaints nor sends screen readers a change event.
    if (value == _value) return;
    _value = value;
    invalidate();
    ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window(), OBJID_CLIENT, CHILDID_SELF);
}

LRESULT CheckBox::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto describe = [this] {
        return AccessibleFacts{.role = ROLE_SYSTEM_CHECKBUTTON,
                               .name = _name,
                               .description = description(),
                               .defaultAction = win32::widen(_value ? tr("Uncheck") : tr("Check")),
                               .state = _value ? STATE_SYSTEM_CHECKED : 0};
    };
    if (const auto answered = answerAccessibility(window(), message, wParam, lParam, describe,
                                                  [this] { _requestChange(); })) {
        return *answered;
    }
    switch (message) {
        case WM_LBUTTONDOWN:
            beginPress();
            return 0;
        case WM_LBUTTONUP:
            if (endPressInside(lParam)) _requestChange();
            return 0;
        case WM_KEYDOWN:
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
            return defaultHandling(message, wParam, lParam);
        default:
            return defaultHandling(message, wParam, lParam);
    }
}

void CheckBox::_requestChange() {
    // Also needed for the accessible default action, which does not come through the mouse and
    // keyboard input that Windows withholds from a disabled window.
    if (!isEnabled()) return;
    // A copy, because the callback may destroy this box (and with it onChanged).
    const std::function<void(bool)> callback = onChanged;
    if (callback) callback(!_value);
}

void CheckBox::paint(HDC dc) {
    paintParentBackground(dc);
    const int saved = ::SaveDC(dc);
    useParentCoordinates(dc);
    Painter painter(dc, dpi());
    // A locked box must not look like one a click would tick.
    const Palette& palette = Palette::active();
    const bool enabled = isEnabled();
    const RECT box = bounds96();
    if (_value) {
        painter.roundRect(box, kRadius96, palette.face(Brand::accent, enabled),
                          palette.ink(Brand::pillOnBorder, enabled));
    } else {
        painter.roundRect(box, kRadius96, palette.face(Brand::panel, enabled),
                          palette.ink(Brand::border, enabled));
    }
    TextStyle label = painter.fitting(_label, _value ? kTickedLabel : kClearLabel,
                                      box.right - box.left, kSmallestLabelSize);
    label.color = palette.ink(label.color, enabled);
    painter.text(box, _label, label, TextAlign::center);
    if (::GetFocus() == window() && showsFocusCues()) {
        const RECT cue{box.left + kFocusInset96, box.top + kFocusInset96, box.right - kFocusInset96,
                       box.bottom - kFocusInset96};
        painter.roundRect(cue, kRadius96, std::nullopt,
                          _value ? Brand::onAccent : Brand::textPrimary);
    }
    ::RestoreDC(dc, saved);
}

}  // namespace lumivo
