#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/picture.h"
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

// Puts text on the clipboard as CF_UNICODETEXT.
void setClipboardText(std::wstring_view text);

POINT centreOf(HWND window);
// A left click at a point of window's client area, as the two messages Windows would send.
void clickAt(HWND window, POINT at);

// Every UI test: GDI+ up, a host window shown in front and focused.
class UiTest : public ::testing::Test {
protected:
    UiTest();

    HostWindow& host = HostWindow::shared();
};

}  // namespace lumivo::testing
