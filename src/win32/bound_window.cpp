/*
 * Ties a C++ object to a window, so that messages arrive at its onMessage. createBoundWindow
 * passes the object along as the creation parameter, windowProc stores it in the window's user
 * data at WM_NCCREATE, and later messages find it there. The link is cut at WM_NCDESTROY or by the
 * destructor, whichever comes first.
 */
#include "win32/bound_window.h"

#include "win32/unhandled_error.h"
#include "win32/window_class.h"

namespace lumivo::win32 {

namespace {

BoundWindow* boundTo(HWND window) {
    return reinterpret_cast<BoundWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace

BoundWindow::~BoundWindow() {
    // The derived part is already gone here, so messages sent while the window is being destroyed
    // must reach DefWindowProcW instead of onMessage.
    if (_window) ::SetWindowLongPtrW(_window.get(), GWLP_USERDATA, 0);
}

bool BoundWindow::createBoundWindow(const WindowClass& windowClass, const Creation& creation) {
    const RECT& r = creation.bounds;
    return ::CreateWindowExW(creation.exStyle, windowClass.name(), creation.title, creation.style,
                             r.left, r.top, r.right - r.left, r.bottom - r.top, creation.parent,
                             creation.menuOrId, windowClass.instance(), this) != nullptr;
}

LRESULT CALLBACK BoundWindow::windowProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = static_cast<BoundWindow*>(
            reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        // The handle is set during WM_NCCREATE, so handlers can use it before CreateWindowExW
        // returns.
        if (created) created->_window.reset(window);
    }
    BoundWindow* self = boundTo(window);
    // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE, when no object is
    // bound yet.
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Whoever destroyed the window, its handle is no longer ours to destroy.
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        (void)self->_window.release();
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    const AfterError afterError = self->_afterError;
    try {
        return self->onMessage(message, wParam, lParam);
    } catch (...) {
        // Not through the object: the handler may have destroyed it before it threw.
        reportUnhandledError(std::current_exception());
    }
    return afterError == AfterError::defaultHandling
               ? ::DefWindowProcW(window, message, wParam, lParam)
               : 0;
}

LRESULT BoundWindow::defaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(_window.get(), message, wParam, lParam);
}

}  // namespace lumivo::win32
