/*
 * Gives child controls their shared behaviour: creation, placement, message order, painting
 * helpers and mouse presses. A derived class first calls createWindow, which takes DPI and UI
 * state from the parent; place later sets the bounds that useParentCoordinates relies on. Messages
 * enter at onMessage, which deals with UI state, then painting through the virtual paint, and
 * passes the rest to handleMessage.
 */
#include "ui/widgets/widget.h"

#include <stdexcept>
#include <string>

#include "ui/brand.h"
#include "ui/buffered_painting.h"
#include "ui/dpi.h"
#include "ui/painter.h"
#include "win32/window_class.h"

namespace lumivo {

// The low word of change selects the action and the high word holds the flags. With state 3 (hide
// focus and hide accelerators), UIS_CLEAR with UISF_HIDEFOCUS (1) leaves 2. Other actions, such as
// UIS_INITIALIZE, leave the state as it was.
WORD withUiStateChange(WORD state, WPARAM change) {
    const WORD flags = HIWORD(change);
    switch (LOWORD(change)) {
        case UIS_SET:
            return state | flags;
        case UIS_CLEAR:
            return state & ~flags;
        default:
            return state;
    }
}

void Widget::place(RECT bounds96, UINT dpi) {
    // DPI and bounds are stored before the window moves, because SetWindowPos sends messages
    // synchronously and their handlers may already read them.
    _dpi = dpi;
    _bounds96 = bounds96;
    const RECT r = scaleTo(bounds96, dpi);
    // Never change the z-order: a dialog above the page's controls must stay above them.
    ::SetWindowPos(_window.get(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    invalidate();
}

void Widget::setEnabled(bool enabled) {
    ::EnableWindow(_window.get(), enabled ? TRUE : FALSE);
    invalidate();
}

void Widget::setDescription(const std::wstring& description) {
    if (description == _description) return;
    _description = description;
    ::NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, accessibleWindow(), OBJID_CLIENT,
                     CHILDID_SELF);
}

WNDCLASSEXW Widget::describeClass(const wchar_t* name) {
    WNDCLASSEXW description{};
    description.lpfnWndProc = &BoundWindow::windowProc;
    description.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    description.lpszClassName = name;
    return description;
}

void Widget::createWindow(const win32::WindowClass& windowClass, HWND parent, int id, DWORD style,
                          DWORD exStyle) {
    // Both values are read before the window exists, since messages reach this object while
    // CreateWindowExW is still running.
    _dpi = dpiOf(parent);
    _uiState = LOWORD(::SendMessageW(parent, WM_QUERYUISTATE, 0, 0));
    const bool created = createBoundWindow(
        windowClass, {.exStyle = exStyle,
                      .style = style | WS_CHILD | WS_CLIPSIBLINGS,
                      .parent = parent,
                      .menuOrId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))});
    if (!created) {
        throw std::runtime_error("Cannot create a control (" + std::to_string(::GetLastError()) +
                                 ")");
    }
}

LRESULT Widget::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUERYUISTATE) return _uiState;
    // An update is recorded but not answered here: it goes on to handleMessage, so default
    // handling can still pass it to child windows.
    if (message == WM_UPDATEUISTATE) _uiState = withUiStateChange(_uiState, wParam);
    if (const auto painted =
            paintMessage(window(), message, wParam, [this](HDC dc) { paint(dc); })) {
        return *painted;
    }
    return handleMessage(message, wParam, lParam);
}

LRESULT Widget::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return defaultHandling(message, wParam, lParam);
}

void Widget::paintParentBackground(HDC dc) const {
    const HWND parent = ::GetParent(_window.get());
    const RECT client = clientRect();
    // The clip is set while the origin is still the control's own, and it keeps the parent's
    // painting inside the control. The origin then moves: for a control at (30, 40) in its parent
    // it shifts by (-30, -40), so the parent's pixel (30, 40) lands on the control's (0, 0).
    // Restoring the DC undoes both.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    // What shows when the parent cannot print itself.
    Painter(dc, _dpi).fillAll(Brand::panel);
    if (parent) {
        POINT origin{0, 0};
        ::MapWindowPoints(_window.get(), parent, &origin, 1);
        ::OffsetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
        ::SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ::SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    }
    ::RestoreDC(dc, saved);
}

void Widget::useParentCoordinates(HDC dc) const {
    ::OffsetViewportOrgEx(dc, -scaleTo(_bounds96.left, _dpi), -scaleTo(_bounds96.top, _dpi),
                          nullptr);
}

bool Widget::beginPress() {
    if (!isEnabled()) return false;
    ::SetFocus(_window.get());
    ::SetCapture(_window.get());
    return true;
}

bool Widget::endPressInside(LPARAM mouseUp) {
    // Without the capture there is no press to finish, for example when beginPress refused or
    // another window took the mouse meanwhile.
    if (::GetCapture() != _window.get()) return false;
    // While the mouse is captured it can be released outside the control, so the coordinates are
    // signed: a low word of 0xFFFB means 5 pixels left of the edge, not 65531 to the right.
    const POINT at{static_cast<short>(LOWORD(mouseUp)), static_cast<short>(HIWORD(mouseUp))};
    const RECT client = clientRect();
    ::ReleaseCapture();
    return ::PtInRect(&client, at) != FALSE;
}

bool Widget::showsFocusCues() const {
    // The query is sent to the control's own window, where onMessage answers it from _uiState.
    const LRESULT state = ::SendMessageW(_window.get(), WM_QUERYUISTATE, 0, 0);
    return (state & UISF_HIDEFOCUS) == 0;
}

RECT Widget::clientRect() const {
    RECT client{};
    ::GetClientRect(_window.get(), &client);
    return client;
}

void Widget::invalidate() const { ::InvalidateRect(_window.get(), nullptr, FALSE); }

}  // namespace lumivo
