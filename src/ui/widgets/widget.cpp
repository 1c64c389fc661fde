#include "ui/widgets/widget.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "ui/brand.h"
#include "ui/dpi.h"
#include "ui/painter.h"
#include "win32/unhandled_error.h"
#include "win32/window_class.h"

namespace lumivo {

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

Widget::~Widget() {
    // The derived parts are gone: messages sent while the window is destroyed get default care.
    if (_window) ::SetWindowLongPtrW(_window.get(), GWLP_USERDATA, 0);
}

void Widget::place(RECT bounds96, UINT dpi) {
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
    description.lpfnWndProc = &Widget::_windowProc;
    description.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    description.lpszClassName = name;
    return description;
}

void Widget::createWindow(const win32::WindowClass& windowClass, HWND parent, int id, DWORD style,
                          DWORD exStyle) {
    _dpi = dpiOf(parent);
    _uiState = LOWORD(::SendMessageW(parent, WM_QUERYUISTATE, 0, 0));
    const HWND window = ::CreateWindowExW(
        exStyle, windowClass.name(), L"", style | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), windowClass.instance(), this);
    if (!window) {
        throw std::runtime_error("Cannot create a control (" + std::to_string(::GetLastError()) +
                                 ")");
    }
}

LRESULT CALLBACK Widget::_windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        // Owned from here on, so that handlers of the creation messages see window().
        static_cast<Widget*>(created)->_window.reset(window);
    }
    auto* widget = reinterpret_cast<Widget*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!widget) return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Destroyed with its parent: the handle is no longer ours to destroy.
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        widget->_window.release();
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    // Nothing thrown may unwind into the system's code that called us: what a control's
    // callback lets escape (a page handler, a dialog action) is an unhandled error.
    if (message == WM_QUERYUISTATE) return widget->_uiState;
    if (message == WM_UPDATEUISTATE) {
        widget->_uiState = withUiStateChange(widget->_uiState, wParam);
    }
    try {
        if (const auto painted = widget->_paintMessage(message, wParam)) return *painted;
        return widget->handleMessage(message, wParam, lParam);
    } catch (...) {
        win32::reportUnhandledError(std::current_exception());
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

std::optional<LRESULT> Widget::_paintMessage(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // paint() covers every pixel
        case WM_PAINT: {
            PaintScope scope(window());
            BackBuffer buffer(scope.dc(), clientRect());
            paint(buffer.dc());
            return 0;
        }
        case WM_PRINTCLIENT:
            paint(reinterpret_cast<HDC>(wParam));
            return 0;
        default:
            return std::nullopt;
    }
}

LRESULT Widget::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return defaultHandling(message, wParam, lParam);
}

LRESULT Widget::defaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(_window.get(), message, wParam, lParam);
}

void Widget::paintParentBackground(HDC dc) const {
    const HWND parent = ::GetParent(_window.get());
    const RECT client = clientRect();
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
    if (::GetCapture() != _window.get()) return false;
    const POINT at{static_cast<short>(LOWORD(mouseUp)), static_cast<short>(HIWORD(mouseUp))};
    const RECT client = clientRect();
    ::ReleaseCapture();
    return ::PtInRect(&client, at) != FALSE;
}

bool Widget::showsFocusCues() const {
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
