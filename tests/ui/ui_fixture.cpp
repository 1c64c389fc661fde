#include "ui/ui_fixture.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "ui/brand.h"
#include "ui/dialogs/window_snapshot.h"
#include "ui/dpi.h"
#include "ui/painter.h"
#include "win32/window_class.h"

namespace lumivo::testing {

namespace {

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(window);
            Painter(paint.dc(), dpiOf(window)).fillAll(Brand::background);
            return 0;
        }
        case WM_PRINTCLIENT:
            Painter(reinterpret_cast<HDC>(wParam), dpiOf(window)).fillAll(Brand::background);
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

// GetDC / ReleaseDC for one window.
class WindowDc {
public:
    explicit WindowDc(HWND window) : _window(window), _dc(::GetDC(window)) {}
    ~WindowDc() { ::ReleaseDC(_window, _dc); }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return _dc; }

private:
    HWND _window;
    HDC _dc;
};

const win32::WindowClass& hostClass() {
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

Picture::Picture(HWND window) { _read(snapshotBeneath(window, nullptr, 0).get()); }

Picture Picture::fromScreen(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    const WindowDc screen(window);
    const win32::UniqueDc dc(::CreateCompatibleDC(screen.get()));
    const win32::UniqueBitmap bitmap(
        ::CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
    {
        SelectedObject selected(dc.get(), bitmap.get());
        ::BitBlt(dc.get(), 0, 0, client.right, client.bottom, screen.get(), 0, 0, SRCCOPY);
    }
    Picture picture;
    picture._read(bitmap.get());
    return picture;
}

void Picture::_read(HBITMAP bitmap) {
    BITMAP size{};
    ::GetObjectW(bitmap, sizeof size, &size);
    _width = size.bmWidth;
    _height = size.bmHeight;
    _pixels.resize(static_cast<std::size_t>(_width) * _height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = _width;
    info.bmiHeader.biHeight = -_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const win32::UniqueDc dc(::CreateCompatibleDC(nullptr));
    ::GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(_height), _pixels.data(), &info,
                DIB_RGB_COLORS);
}

std::uint32_t Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) throw std::out_of_range("Outside");
    return _pixels[static_cast<std::size_t>(y) * _width + x] & 0xFFFFFF;
}

bool isNear(std::uint32_t rgb, std::uint32_t argb, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((rgb >> shift) & 0xFF);
        const int b = static_cast<int>((argb >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

void setClipboardText(std::wstring_view text) {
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

UiTest::UiTest() { host.reset(); }

}  // namespace lumivo::testing
