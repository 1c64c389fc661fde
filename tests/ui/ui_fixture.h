#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/gdiplus_session.h"
#include "win32/unique_handle.h"

namespace lumivo::testing {

// A shown top-level window standing in for the page: background fill, prints itself like the
// page does, and clips its children. Without a window manager, Wine takes two seconds to hide a
// window, so the tests share one.
class HostWindow {
public:
    static HostWindow& shared();
    HWND window() const { return _window.get(); }
    // Page size, in front, focused.
    void reset();

private:
    HostWindow();

private:
    win32::UniqueWindow _window;
};

// What a window shows, its children included, read back pixel by pixel as 0xRRGGBB: printed
// through WM_PRINT, the way a dialog's barrier pictures the page, or copied from the screen.
class Picture {
public:
    explicit Picture(HWND window);
    static Picture fromScreen(HWND window);
    std::uint32_t at(int x, int y) const;
    int width() const { return _width; }
    int height() const { return _height; }

private:
    Picture() = default;
    void _read(HBITMAP bitmap);

    int _width = 0;
    int _height = 0;
    std::vector<std::uint32_t> _pixels;
};

// Whether a pixel is within tolerance of an ARGB palette colour in every channel.
bool isNear(std::uint32_t rgb, std::uint32_t argb, int tolerance = 0);

// Puts text on the clipboard as CF_UNICODETEXT.
void setClipboardText(std::wstring_view text);

POINT centreOf(HWND window);
// A left click at a point of window's client area, as the two messages Windows would send.
void clickAt(HWND window, POINT at);

// Every UI test: GDI+ up, a host window shown in front and focused.
class UiTest : public ::testing::Test {
protected:
    UiTest();

    GdiplusSession gdiplus;
    HostWindow& host = HostWindow::shared();
};

}  // namespace lumivo::testing
