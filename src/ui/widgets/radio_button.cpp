/*
 * Draws one choice of a group and reports what the user wants without changing its own state.
 * Clicks, Space and the accessible default action end in _choose() and onChosen, and the arrow
 * keys end in onArrow. The check mark moves only through setChecked(), which also moves the Tab
 * stop, so the owner has to uncheck the old choice as well as check the new one. Nothing touches
 * the button after either callback, since both may destroy it.
 */
#include "ui/widgets/radio_button.h"

#include <cstdint>

#include "core/i18n/translation.h"
#include "ui/accessibility/accessible_object.h"
#include "ui/brand.h"
#include "ui/painter.h"
#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {

// Geometry in 96-DPI units, from the button's left edge, vertically centred.
constexpr int kInset96 = 4;
constexpr int kRing96 = 16;
constexpr int kDot96 = 8;
// naturalWidth96() and paint() both build on these distances, so a change to how one uses them has
// to be made in the other too.
constexpr int kLabelGap96 = 8;
constexpr float kFocusRadius96 = 4;

// Focused choices are tinted with the label colour at 12 %, like focused flat buttons.
constexpr std::uint32_t kFocusTint = 0x1FEEF3F8;
constexpr TextStyle kLabel = Brand::mono(9).withHeight(1.0f);

// Bit 30 of lParam is set when the key was already down, as it is for the repeats of a held key.
bool isRepeat(LPARAM keyFlags) { return (keyFlags & (1 << 30)) != 0; }

}  // namespace

RadioButton::RadioButton(const CreateArgs& args)
    : _label(args.label), _group(args.group), _checked(args.checked) {
    static const win32::WindowClass radioClass(describeClass(L"LumivoRadioButton"));
    // The window starts with the Tab stop that setChecked() would give it, because setChecked()
    // does nothing for an unchanged state.
    createWindow(radioClass, args.parent, args.id, WS_VISIBLE | (_checked ? WS_TABSTOP : 0));
    ::SetWindowTextW(window(), _label.c_str());
}

// The fixed parts add up to 4 + 16 + 8 + 4 = 32 units, so a label 40 units wide needs 72. The
// caller's painter does the measuring.
int RadioButton::naturalWidth96(const Painter& painter) const {
    return kInset96 + kRing96 + kLabelGap96 +
           static_cast<int>(painter.measure96(_label, kLabel).cx) + kInset96;
}

void RadioButton::setChecked(bool checked) {
    // An unchanged state raises no event, so the owner can call this for every choice of the
    // group.
    if (checked == _checked) return;
    _checked = checked;
    // The style is read first so that only the Tab stop bit changes and the others survive. The
    // mask is widened to LONG_PTR before it is inverted, to match the style's type.
    const LONG_PTR style = ::GetWindowLongPtrW(window(), GWL_STYLE);
    ::SetWindowLongPtrW(window(), GWL_STYLE,
                        checked ? (style | WS_TABSTOP) : (style & ~LONG_PTR{WS_TABSTOP}));
    invalidate();
    ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window(), OBJID_CLIENT, CHILDID_SELF);
}

LRESULT RadioButton::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto describe = [this] {
        return AccessibleFacts{.role = ROLE_SYSTEM_RADIOBUTTON,
                               .name = _label,
                               .description = _group,
                               .defaultAction = win32::widen(tr("Check")),
                               .state = _checked ? STATE_SYSTEM_CHECKED : 0};
    };
    // The default action runs _choose(), so a screen reader's choice meets the same enabled check
    // as a click.
    if (const auto answered = answerAccessibility(window(), message, wParam, lParam, describe,
                                                  [this] { _choose(); })) {
        return *answered;
    }
    switch (message) {
        case WM_LBUTTONDOWN:
            // There is no pressed look to switch on, so the result of beginPress() is not used.
            beginPress();
            return 0;
        case WM_LBUTTONUP:
            if (endPressInside(lParam)) _choose();
            return 0;
        case WM_KEYDOWN:
            _onKeyDown(wParam, lParam);
            return 0;
        case WM_GETDLGCODE:
            // The arrows move within the group, as in every Windows dialog; the dialog manager
            // would otherwise walk them through the whole dialog.
            return DLGC_RADIOBUTTON | DLGC_WANTARROWS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            invalidate();
            return 0;
        case WM_UPDATEUISTATE:
            invalidate();
            // The default handling has to run as well: it updates the flags that showsFocusCues()
            // depends on.
            return defaultHandling(message, wParam, lParam);
        default:
            return defaultHandling(message, wParam, lParam);
    }
}

void RadioButton::_onKeyDown(WPARAM key, LPARAM flags) {
    switch (key) {
        case VK_SPACE:
            // Only the first press counts; a held Space would otherwise call onChosen again and
            // again.
            if (!isRepeat(flags)) _choose();
            return;
        case VK_UP:
        case VK_LEFT:
        case VK_DOWN:
        case VK_RIGHT: {
            const std::function<void(bool)> callback = onArrow;  // may destroy this button
            // Down and Right pass true for forwards, Up and Left pass false. Repeats are let
            // through, so a held arrow keeps calling onArrow.
            if (callback) callback(key == VK_DOWN || key == VK_RIGHT);
            return;
        }
        default:
            // Escape and Tab are the dialog's.
            ::SendMessageW(::GetParent(window()), WM_KEYDOWN, key, flags);
            return;
    }
}

void RadioButton::_choose() {
    // Shared by mouse, Space and screen reader, so a disabled choice ignores all three.
    if (!isEnabled()) return;
    const std::function<void()> callback = onChosen;  // may destroy this button
    if (callback) callback();
}

void RadioButton::paint(HDC dc) {
    paintParentBackground(dc);
    const int saved = ::SaveDC(dc);
    useParentCoordinates(dc);
    Painter painter(dc, dpi());
    const RECT box = bounds96();
    // Painted first, so that the focus tint lies behind the ring and the label.
    if (::GetFocus() == window() && showsFocusCues()) {
        painter.roundRect(box, kFocusRadius96, kFocusTint, std::nullopt);
    }
    const int middle = (box.top + box.bottom) / 2;
    const int ringLeft = box.left + kInset96;
    // The ring is centred on the box's height: in a box from 0 to 28 the middle is 14, so the ring
    // spans 6 to 22 down and 4 to 20 across.
    const RECT ring{ringLeft, middle - kRing96 / 2, ringLeft + kRing96, middle + kRing96 / 2};
    painter.roundRect(ring, kRing96, Brand::panelInset,
                      _checked ? Brand::accent : Brand::pillOffBorder);
    if (_checked) {
        // (16 - 8) / 2 = 4 units in from the ring on every side, which leaves the 8 unit dot in
        // its centre.
        const int inset = (kRing96 - kDot96) / 2;
        painter.roundRect(
            {ring.left + inset, ring.top + inset, ring.right - inset, ring.bottom - inset}, kDot96,
            Brand::accent, std::nullopt);
    }
    // The label begins 4 + 16 + 8 = 28 units from the left and ends 4 before the right edge. At a
    // natural width of 72 that is 28 to 68, exactly the 40 units measured.
    painter.text({ring.right + kLabelGap96, box.top, box.right - kInset96, box.bottom}, _label,
                 kLabel, TextAlign::left, true);
    ::RestoreDC(dc, saved);
}

}  // namespace lumivo
