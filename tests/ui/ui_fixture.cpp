/*
 * Supplies the window that the UI tests put their controls in, and helpers that feed it input. One
 * host window is created on first use and kept for the whole run; each test's constructor resets
 * its size, position and focus instead of making a new one. The host fills itself the same way
 * whether it is asked to paint or to print, so pictures of it match the screen.
 */
#include "ui/ui_fixture.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "ui/brand.h"
#include "ui/dpi.h"
#include "ui/painter.h"
#include "win32/window_class.h"

namespace lumivo::testing {

namespace {

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            // Claims the erase as done, because painting fills the whole area anyway.
            return 1;
        case WM_PAINT: {
            PaintScope paint(window);
            Painter(paint.dc(), dpiOf(window)).fillAll(Brand::background);
            return 0;
        }
        // The caller's device context arrives in wParam, so there is no BeginPaint here.
        case WM_PRINTCLIENT:
            Painter(reinterpret_cast<HDC>(wParam), dpiOf(window)).fillAll(Brand::background);
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

const win32::WindowClass& hostClass() {
    // Registered once, at the first call; the class has to outlive the windows made from it.
    static const win32::WindowClass windowClass([] {
        WNDCLASSEXW description{};
        description.lpfnWndProc = hostProc;
        description.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        description.lpszClassName = L"LumivoTestHost";
        return description;
    }());
    return windowClass;
}

}  // namespace

HostWindow& HostWindow::shared() {
    static HostWindow host;
    return host;
}

HostWindow::HostWindow() {
    // Created with no size, which reset() supplies. A popup has no frame, so client area and
    // window are equally large, and WS_CLIPCHILDREN keeps the background fill off the controls.
    _window.reset(::CreateWindowExW(0, hostClass().name(), L"Lumivo UI test",
                                    WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr,
                                    nullptr, hostClass().instance(), nullptr));
    if (!_window) throw std::runtime_error("Cannot create the test host window");
}

void HostWindow::reset() {
    const UINT dpi = dpiOf(_window.get());
    ::SetWindowPos(_window.get(), HWND_TOP, 0, 0, scaleTo(380, dpi), scaleTo(620, dpi), 0);
    ::SetForegroundWindow(_window.get());
    ::SetFocus(_window.get());
}

void setClipboardText(std::wstring_view text) {
    // One extra character for the terminating zero that CF_UNICODETEXT requires; the view itself
    // need not end in one.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    ASSERT_NE(memory, nullptr);
    void* data = ::GlobalLock(memory);
    std::memset(data, 0, bytes);
    std::memcpy(data, text.data(), text.size() * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    const bool handedOver = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    ::CloseClipboard();
    // After a successful SetClipboardData the system owns the memory and it must not be freed
    // here; after a failure it is still ours.
    if (!handedOver) ::GlobalFree(memory);
    ASSERT_TRUE(handedOver);
}

POINT centreOf(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return POINT{client.right / 2, client.bottom / 2};
}

void clickAt(HWND window, POINT at) {
    const LPARAM position = MAKELPARAM(at.x, at.y);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, position);
    ::SendMessageW(window, WM_LBUTTONUP, 0, position);
}

// The members are built first, so GDI+ is already up when the reset makes the host paint.
UiTest::UiTest() { host.reset(); }

}  // namespace lumivo::testing
