/*
 * Shows one line of text over whatever its parent paints behind it. setText and setStyle compare
 * with what is stored and ask for a repaint only on a difference; paint later draws from the
 * stored members. Accessibility queries are answered from that same text, so what is read aloud
 * matches what is drawn.
 */
#include "ui/widgets/static_text.h"

#include "ui/accessibility/accessible_object.h"
#include "win32/window_class.h"

namespace lumivo {

StaticText::StaticText(const CreateArgs& args) : _style(args.style), _align(args.align) {
    static const win32::WindowClass textClass(describeClass(L"LumivoStaticText"));
    createWindow(textClass, args.parent, 0, WS_VISIBLE);
}

void StaticText::setText(const std::wstring& text) {
    // An equal text returns before the repaint and the event, so callers may set the same text
    // repeatedly without making screen readers repeat it.
    if (text == _text) return;
    _text = text;
    // Readers that ask Windows' own object read the window text.
    ::SetWindowTextW(window(), _text.c_str());
    invalidate();
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window(), OBJID_CLIENT, CHILDID_SELF);
}

void StaticText::setStyle(const TextStyle& style) {
    if (style.color == _style.color && style.size == _style.size && style.weight == _style.weight) {
        return;
    }
    _style = style;
    invalidate();
}

LRESULT StaticText::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto describe = [this] {
        return AccessibleFacts{
            .role = ROLE_SYSTEM_STATICTEXT, .name = _text, .state = STATE_SYSTEM_READONLY};
    };
    if (const auto answered =
            answerAccessibility(window(), message, wParam, lParam, describe, {})) {
        return *answered;
    }
    if (message == WM_NCHITTEST) return HTTRANSPARENT;
    return defaultHandling(message, wParam, lParam);
}

void StaticText::paint(HDC dc) {
    paintParentBackground(dc);
    // The background call restores the DC itself; this save covers only the origin shift that lets
    // bounds96() be used for the text.
    const int saved = ::SaveDC(dc);
    useParentCoordinates(dc);
    Painter(dc, dpi()).text(bounds96(), _text, _style, _align, true);
    ::RestoreDC(dc, saved);
}

}  // namespace lumivo
