/*
 * Paints a push button from the active palette and funnels mouse, Space, Enter, BM_CLICK and the
 * accessible default action into _click(), which calls onClick unless the button is disabled.
 * _pressed holds only the drawn state and changes through _press(). The stored look is combined
 * with the palette, the enabled state and the highlight at paint time, so the setters merely store
 * their value and ask for a repaint.
 */
#include "ui/widgets/flat_button.h"

#include "core/i18n/translation.h"
#include "ui/accessibility/accessible_object.h"
#include "ui/painter.h"
#include "ui/palette.h"
#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {

constexpr int kPadding96 = 8;
// Pressed and focused buttons are tinted with their label colour.
std::uint32_t tintOf(std::uint32_t argb, BYTE opacity) {
    // Replaces the alpha byte and keeps the colour: 0xFFEEF3F8 at opacity 0x1F becomes 0x1FEEF3F8.
    return (argb & 0x00FFFFFF) | (static_cast<std::uint32_t>(opacity) << 24);
}

// Bit 30 of a key message's lParam is set when the key was already down, which marks the
// auto-repeat of a held key.
bool isRepeat(LPARAM keyFlags) { return (keyFlags & (1 << 30)) != 0; }

}  // namespace

FlatButton::FlatButton(const CreateArgs& args) : _label(args.label), _look(args.look) {
    static const win32::WindowClass buttonClass(describeClass(L"LumivoFlatButton"));
    createWindow(buttonClass, args.parent, args.id, WS_VISIBLE | WS_TABSTOP);
    ::SetWindowTextW(window(), _label.c_str());
}

void FlatButton::setLabel(const std::wstring& label) {
    // The copy is what gets painted, measured and read out; the window text is kept equal to it
    // for whoever asks the window itself.
    _label = label;
    ::SetWindowTextW(window(), _label.c_str());
    invalidate();
}

void FlatButton::setLook(const ButtonLook& look) {
    _look = look;
    invalidate();
}

// Measures on a memory DC, so it works outside painting. The padding counts in full on both sides
// here, while _paintLabel() insets by half of it: a 50 unit label gives a width of 66 and a text
// area of 58.
int FlatButton::naturalWidth96() const {
    const win32::UniqueDc measuring(::CreateCompatibleDC(nullptr));
    return Painter(measuring.get(), dpi()).measure96(_label, _look.label).cx + 2 * kPadding96;
}

LRESULT FlatButton::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto describe = [this] {
        return AccessibleFacts{.role = ROLE_SYSTEM_PUSHBUTTON,
                               .name = _label,
                               .description = description(),
                               .defaultAction = win32::widen(tr("Press"))};
    };
    // Accessibility sees every message first, and a value means the message is answered. Its
    // default action is _click(), so it meets the same enabled check as a mouse click.
    if (const auto answered = answerAccessibility(window(), message, wParam, lParam, describe,
                                                  [this] { _click(); })) {
        return *answered;
    }
    switch (message) {
        case WM_LBUTTONDOWN:
            if (beginPress()) _press(true);
            return 0;
        case WM_LBUTTONUP:
            // The pressed look is cleared in WM_CAPTURECHANGED, which also arrives when another
            // window takes the capture in mid-press. After _click() the button may be gone, so
            // nothing here touches it again.
            if (endPressInside(lParam)) _click();
            return 0;
        case WM_CAPTURECHANGED:
            _press(false);
            return 0;
        case WM_KEYDOWN:
            _onKeyDown(wParam, lParam);
            return 0;
        case WM_KEYUP:
            // Space clicks on release, and only while _pressed still holds: losing the focus in
            // between clears it and cancels the click. _press(false) must come before _click(),
            // whose callback may destroy the button.
            if (wParam == VK_SPACE && _pressed) {
                _press(false);
                _click();
            }
            return 0;
        case BM_CLICK:
            _click();
            return 0;
        case WM_GETDLGCODE: {
            // Enter must reach the button, not become a dialog manager's default command.
            const auto* pending = reinterpret_cast<const MSG*>(lParam);
            // lParam is null when the question is about no particular message. Only a pending
            // Enter is claimed, so Tab and the arrows stay with the dialog manager.
            const bool enter =
                pending && pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN;
            return DLGC_BUTTON | (enter ? DLGC_WANTMESSAGE : 0);
        }
        case WM_KILLFOCUS:
            _press(false);
            // _press() repaints only if the button was pressed; the focus highlight has to go in
            // either case.
            invalidate();
            return 0;
        case WM_SETFOCUS:
        case WM_ENABLE:
            invalidate();
            return 0;
        case WM_UPDATEUISTATE:
            invalidate();
            // The default handling must still run, because it updates the window's flags for
            // showing focus cues.
            return defaultHandling(message, wParam, lParam);
        default:
            return defaultHandling(message, wParam, lParam);
    }
}

void FlatButton::_onKeyDown(WPARAM key, LPARAM flags) {
    if (key == VK_SPACE) {
        // _press() has no enabled check of its own, so it is made here; for Enter, _click() makes
        // it.
        if (!isRepeat(flags) && isEnabled()) _press(true);
    } else if (key == VK_RETURN) {
        if (!isRepeat(flags)) _click();
    } else {
        // Keys a button has no use for (Escape, Tab, arrows) are its parent's: a dialog closes
        // or moves the focus.
        ::SendMessageW(::GetParent(window()), WM_KEYDOWN, key, flags);
    }
}

void FlatButton::paint(HDC dc) {
    paintParentBackground(dc);
    const int saved = ::SaveDC(dc);
    useParentCoordinates(dc);
    Painter painter(dc, dpi());
    const RECT box = bounds96();
    const Palette& palette = Palette::active();
    const bool highlighted = _pressed || (::GetFocus() == window() && showsFocusCues());
    const ButtonLook look = palette.buttonLook(_look, isEnabled(), highlighted);
    if (look.fill || look.outline) {
        painter.roundRect(box, look.radius96, look.fill, look.outline);
    }
    if (highlighted) {
        // The tint is laid over the face and under the label, so the label keeps its full colour.
        painter.roundRect(box, look.radius96, tintOf(look.label.color, palette.highlightTint),
                          std::nullopt);
    }
    _paintLabel(dc, box, look.label, palette.disabledOpacity);
    ::RestoreDC(dc, saved);
}

void FlatButton::_paintLabel(HDC dc, RECT box96, const TextStyle& style, BYTE disabledOpacity) {
    const RECT text96{box96.left + kPadding96 / 2, box96.top, box96.right - kPadding96 / 2,
                      box96.bottom};
    if (isEnabled()) {
        Painter(dc, dpi()).text(text96, _label, style, TextAlign::center, true);
        return;
    }
    // A disabled label is drawn through a buffer at the reduced opacity, which leaves the face
    // already painted as it is.
    BackBuffer dimmed(dc, Painter(dc, dpi()).scaled(box96), disabledOpacity);
    Painter(dimmed.dc(), dpi()).text(text96, _label, style, TextAlign::center, true);
}

void FlatButton::_press(bool pressed) {
    if (_pressed == pressed) return;
    _pressed = pressed;
    invalidate();
}

void FlatButton::_click() {
    // The one enabled check that all the ways of clicking share.
    if (!isEnabled()) return;
    // A copy, because the callback may destroy this button (and with it onClick).
    const std::function<void()> callback = onClick;
    if (callback) callback();
}

}  // namespace lumivo
