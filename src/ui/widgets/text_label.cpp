/*
 * Draws one line of text on a solid background colour of its own, without asking the parent to
 * paint. The stored text feeds three outlets that must stay in step: the painting, the window text
 * and the accessible name. setText updates them together, while setStyle affects only the
 * painting.
 */
#include "ui/widgets/text_label.h"

#include "ui/accessibility/accessible_object.h"
#include "win32/window_class.h"

namespace lumivo {

TextLabel::TextLabel(const CreateArgs& args)
    : _text(args.text), _style(args.style), _background(args.background), _align(args.align) {
    // The class object is static, so it is made once, by the first label, and shared by the later
    // ones.
    static const win32::WindowClass labelClass(describeClass(L"LumivoTextLabel"));
    createWindow(labelClass, args.parent, args.id, WS_VISIBLE);
    ::SetWindowTextW(window(), _text.c_str());
}

void TextLabel::setText(const std::wstring& text) {
    if (text == _text) return;
    _text = text;
    ::SetWindowTextW(window(), _text.c_str());
    invalidate();
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window(), OBJID_CLIENT, CHILDID_SELF);
}

void TextLabel::setStyle(const TextStyle& style) {
    // Colour, size and weight alone decide whether a style is new; one that differs in nothing
    // else is not stored.
    if (style.color == _style.color && style.size == _style.size && style.weight == _style.weight) {
        return;
    }
    _style = style;
    invalidate();
}

LRESULT TextLabel::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto describe = [this] {
        return AccessibleFacts{
            .role = ROLE_SYSTEM_STATICTEXT, .name = _text, .state = STATE_SYSTEM_READONLY};
    };
    if (const auto answered =
            answerAccessibility(window(), message, wParam, lParam, describe, {})) {
        return *answered;
    }
    // A click on a text is the parent's, as if the text were painted on it.
    if (message == WM_NCHITTEST) return HTTRANSPARENT;
    return defaultHandling(message, wParam, lParam);
}

void TextLabel::paint(HDC dc) {
    const int saved = ::SaveDC(dc);
    useParentCoordinates(dc);
    Painter painter(dc, dpi());
    // The fill covers the whole control before the text is drawn, because invalidate() asks for no
    // background erase and the old text would otherwise show through.
    painter.fill(bounds96(), _background);
    painter.text(bounds96(), _text, _style, _align, true);
    ::RestoreDC(dc, saved);
}

}  // namespace lumivo
