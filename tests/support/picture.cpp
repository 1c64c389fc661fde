/*
 * Reads a window's pixels into memory so that tests can compare them with expected colours. Both
 * ways in, the printed snapshot and the copy from the screen, end in _read(), which sets the size
 * and the pixels that at() then looks up.
 */
#include "support/picture.h"

#include <cstdlib>
#include <stdexcept>

#include "ui/dialogs/window_snapshot.h"
#include "ui/painter.h"
#include "win32/unique_handle.h"

namespace lumivo::testing {

Picture::Picture(HWND window) { _read(snapshotBeneath(window, nullptr, 0).get()); }

Picture Picture::fromScreen(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    const win32::WindowDc screen(window);
    const win32::UniqueDc dc(::CreateCompatibleDC(screen.get()));
    const win32::UniqueBitmap bitmap(
        ::CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
    {
        // The scope takes the bitmap out of the DC again before _read(): GetDIBits needs a bitmap
        // that no DC has selected.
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
    // A negative height asks for rows from the top down, so at() finds (x, y) at y * width + x.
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
    // GDI gives the fourth byte of such a pixel no meaning, so it is dropped.
    return _pixels[static_cast<std::size_t>(y) * _width + x] & 0xFFFFFF;
}

bool isNear(std::uint32_t rgb, std::uint32_t argb, int tolerance) {
    // Stops before bits 24 to 31: the alpha of the palette colour is ignored.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((rgb >> shift) & 0xFF);
        const int b = static_cast<int>((argb >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

}  // namespace lumivo::testing
