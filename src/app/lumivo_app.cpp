#include "app/lumivo_app.h"

#include <stdexcept>
#include <string>

#include "ui/brand.h"
#include "app/config.h"
#include "core/services/lumivo_service.h"

namespace lumivo {

namespace {

constexpr wchar_t kWindowClassName[] = L"LumivoMainWindow";
// A fixed size: no sizing border, no maximize box.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

UINT dpiOf(HWND hwnd) {
    const HDC screen = GetDC(hwnd);
    const UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(hwnd, screen);
    return dpi;
}

[[noreturn]] void throwLastError(const char* step) {
    const DWORD code = GetLastError();
    throw std::runtime_error(std::string(step) + " (" + std::to_string(code) + ")");
}

}  // namespace

WNDCLASSEXW LumivoApp::_windowDescription(HBRUSH background) {
    WNDCLASSEXW description{};
    description.lpfnWndProc = _windowProc;
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.hbrBackground = background;
    description.lpszClassName = kWindowClassName;
    return description;
}

LumivoApp::LumivoApp(SettingsService& settings, LumivoService& service)
    : _settings(settings),
      _service(service),
      _background(CreateSolidBrush(toColorRef(Brand::background))),
      _windowClass(_windowDescription(_background.get())) {
    _createWindow();
}

void LumivoApp::_createWindow() {
    const SIZE size = _outerSizeFor(dpiOf(nullptr));
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const int x = workArea.left + (workArea.right - workArea.left - size.cx) / 2;
    const int y = workArea.top + (workArea.bottom - workArea.top - size.cy) / 2;
    HWND hwnd = CreateWindowExW(0, _windowClass.name(), AppConfig::windowTitle, kWindowStyle, x, y,
                                size.cx, size.cy, nullptr, nullptr, _windowClass.instance(), this);
    if (!hwnd) throwLastError("Cannot create the window");
    _window.reset(hwnd);
}

SIZE LumivoApp::_outerSizeFor(UINT dpi) const {
    RECT frame{0, 0, MulDiv(AppConfig::windowSizeFor.width, dpi, 96),
               MulDiv(AppConfig::windowSizeFor.height, dpi, 96)};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

int LumivoApp::run() {
    ShowWindow(_window.get(), SW_SHOWNORMAL);
    SetForegroundWindow(_window.get());
    SetFocus(_window.get());
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void LumivoApp::_quit() {
    // Releases the execution state and records a running session before the window goes.
    _service.turnOff({.silent = true});
    _window.reset();
}

LRESULT CALLBACK LumivoApp::_windowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* app = reinterpret_cast<LumivoApp*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!app) return DefWindowProcW(hwnd, message, wp, lp);
    try {
        return app->_handleMessage(hwnd, message, wp, lp);
    } catch (const std::exception& error) {
        OutputDebugStringA(error.what());
        return DefWindowProcW(hwnd, message, wp, lp);
    }
}

LRESULT LumivoApp::_handleMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
        case WM_GETMINMAXINFO: {
            // Minimum and maximum are the one size, so nothing can resize the window.
            auto* limits = reinterpret_cast<MINMAXINFO*>(lp);
            const SIZE size = _outerSizeFor(dpiOf(hwnd));
            limits->ptMinTrackSize = limits->ptMaxTrackSize = POINT{size.cx, size.cy};
            return 0;
        }
        case WM_CLOSE:
            // Until the tray exists, closing the window is the way out.
            _quit();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            // Whoever destroyed the window, its handle is no longer ours to destroy.
            _window.release();
            return DefWindowProcW(hwnd, message, wp, lp);
        default:
            return DefWindowProcW(hwnd, message, wp, lp);
    }
}

}  // namespace lumivo
