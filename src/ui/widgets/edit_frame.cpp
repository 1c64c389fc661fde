#include "ui/widgets/edit_frame.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "ui/accessibility/accessible_object.h"
#include "ui/dpi.h"
#include "ui/font_cache.h"
#include "ui/painter.h"
#include "ui/palette.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {

constexpr float kCornerRadius96 = 4;

// `selected` is declared after `measuring`, so it is destroyed first, while the DC still exists.
// tmHeight is ascent plus descent, without the external leading.
int lineHeightOf(HFONT font) {
    const win32::UniqueDc measuring(::CreateCompatibleDC(nullptr));
    SelectedObject selected(measuring.get(), font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(measuring.get(), &metrics);
    return metrics.tmHeight;
}

}  // namespace

EditFrame::EditFrame(const Look& look, const CreateArgs& args)
    : _textStyle(look.textStyle), _textInset96(look.textInset96), _name(args.name) {
    createWindow(look.frameClass, args.parent, args.id, WS_VISIBLE | WS_CLIPCHILDREN,
                 WS_EX_CONTROLPARENT);
    _edit = ::CreateWindowExW(0, L"EDIT", args.text.c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | look.alignment | ES_AUTOHSCROLL,
                              0, 0, 0, 0, window(), reinterpret_cast<HMENU>(INT_PTR{args.id}),
                              ::GetModuleHandleW(nullptr), nullptr);
    if (!_edit) _throwCreateFailed();
    // Subclassed by hand rather than with comctl32's SetWindowSubclass: a process that never
    // loads comctl32 stays far smaller, and the EDIT has no other owner of its procedure.
    ::SetWindowLongPtrW(_edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    _editOwnProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        _edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditFrame::_editProc)));
    if (!_editOwnProc) _throwCreateFailed();
    _layoutEdit();
}

EditFrame::~EditFrame() {
    if (!::IsWindow(_edit)) return;
    _releaseEdit();
    // The font goes before the edit does.
    ::SendMessageW(_edit, WM_SETFONT, 0, FALSE);
}

void EditFrame::_throwCreateFailed() {
    throw std::runtime_error("Cannot create a text field (" + std::to_string(::GetLastError()) +
                             ")");
}

void EditFrame::_releaseEdit() {
    if (!_editOwnProc) return;
    ::SetWindowLongPtrW(_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(_editOwnProc));
    ::SetWindowLongPtrW(_edit, GWLP_USERDATA, 0);
}

std::wstring EditFrame::text() const {
    // One character more than the reported length, for the terminator GetWindowTextW writes. For
    // "120" the buffer holds 4, the call returns 3, and the resize cuts the string to 3.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(_edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(_edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::optional<LRESULT> EditFrame::editMessage(UINT, WPARAM, LPARAM) { return std::nullopt; }

void EditFrame::editNotified(WORD) {}

LRESULT EditFrame::editDefault(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::CallWindowProcW(_editOwnProc, _edit, message, wParam, lParam);
}

LRESULT EditFrame::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            _layoutEdit();
            return 0;
        case WM_SETFOCUS:
        case WM_LBUTTONDOWN:
            // The frame around the text area belongs to the field too.
            if (isEnabled()) ::SetFocus(_edit);
            return 0;
        // Disabling a parent leaves its children's own enabled state alone, so the EDIT is told
        // separately. It then draws as disabled and asks for colours with WM_CTLCOLORSTATIC.
        case WM_ENABLE:
            ::EnableWindow(_edit, static_cast<BOOL>(wParam));
            invalidate();
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:  // what a disabled edit asks
            return _editColors(reinterpret_cast<HDC>(wParam));
        case WM_COMMAND:
            if (reinterpret_cast<HWND>(lParam) != _edit) return 0;
            // Typed, pasted or set by the program: a reader hears the new value. (Windows' own
            // edit tells of typing too; Wine's tells of nothing.)
            if (HIWORD(wParam) == EN_CHANGE) {
                ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, _edit, OBJID_CLIENT, CHILDID_SELF);
            }
            editNotified(HIWORD(wParam));  // may destroy this field: nothing may follow
            return 0;
        default:
            return defaultHandling(message, wParam, lParam);
    }
}

LRESULT CALLBACK EditFrame::_editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* frame = reinterpret_cast<EditFrame*>(::GetWindowLongPtrW(edit, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        // The EDIT's own procedure has the last word on its destruction.
        const WNDPROC own = frame->_editOwnProc;
        frame->_releaseEdit();
        frame->_editOwnProc = nullptr;
        return ::CallWindowProcW(own, edit, message, wParam, lParam);
    }
    try {
        return frame->_editMessage(message, wParam, lParam);
    } catch (const std::exception& error) {
        ::OutputDebugStringA((std::string("Lumivo: a text field failed: ") + error.what()).c_str());
    } catch (...) {
        ::OutputDebugStringA("Lumivo: a text field failed");
    }
    return 0;
}

LRESULT EditFrame::_editMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto describe = [this] {
        return AccessibleFacts{
            .role = ROLE_SYSTEM_TEXT, .name = _name, .description = description(), .value = text()};
    };
    // Accessibility requests are answered before editMessage sees them, so a derived class cannot
    // intercept those. The final {} passes no action, since a text field has nothing to press.
    if (const auto answered = answerAccessibility(_edit, message, wParam, lParam, describe, {})) {
        return *answered;
    }
    if (const auto answered = editMessage(message, wParam, lParam)) return *answered;
    return editDefault(message, wParam, lParam);
}

void EditFrame::_layoutEdit() {
    if (!_edit) return;  // sized while the frame is being created
    FontCache::SharedFont font = FontCache::shared().share(_textStyle, dpi());
    ::SendMessageW(_edit, WM_SETFONT, reinterpret_cast<WPARAM>(font->get()), FALSE);
    _font = std::move(font);  // the edit has let go of the one before
    ::SendMessageW(_edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    // A single-line EDIT draws its text at the top: centring the control centres the text.
    const RECT client = clientRect();
    const int lineHeight = std::min<int>(lineHeightOf(_font->get()), client.bottom);
    const int inset = scaleTo(_textInset96, dpi());
    ::SetWindowPos(_edit, nullptr, inset, (client.bottom - lineHeight) / 2,
                   std::max<int>(0, client.right - 2 * inset), lineHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(_edit, nullptr, TRUE);
}

void EditFrame::paint(HDC dc) {
    // The parent's background goes first because the rounded rectangle leaves the corners
    // uncovered.
    paintParentBackground(dc);
    const int saved = ::SaveDC(dc);
    useParentCoordinates(dc);
    Painter(dc, dpi()).roundRect(bounds96(), kCornerRadius96, Brand::panel, Brand::border);
    ::RestoreDC(dc, saved);
}

// The system paints with the returned brush but does not take it over, so _panelBrush keeps it
// alive after this call.
LRESULT EditFrame::_editColors(HDC dc) {
    const Palette& palette = Palette::active();
    const COLORREF background = toColorRef(palette.panel);
    // The null test is needed besides the colour test: _panelBrushColor starts at 0, which is also
    // black, so a black panel would otherwise match before a brush exists.
    if (!_panelBrush || _panelBrushColor != background) {
        // Made again only when the palette changed.
        _panelBrush.reset(::CreateSolidBrush(background));
        _panelBrushColor = background;
    }
    const std::uint32_t text =
        isEnabled() ? palette.textPrimary : palette.grayText.value_or(palette.textPrimary);
    ::SetTextColor(dc, toColorRef(text));
    ::SetBkColor(dc, background);
    return reinterpret_cast<LRESULT>(_panelBrush.get());
}

}  // namespace lumivo
