// The window is brought back inside the work area whenever what it fits into may have changed.
#include <gtest/gtest.h>

#include <functional>

#include "shell_fixture.h"

namespace lumivo::testing {
namespace {

RECT workAreaOf(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // A window moved off every screen touches no monitor; asking for the nearest one still gives a
    // work area to compare with.
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

bool liesInside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Where a dragged window, or a monitor that went away, leaves the title bar: above the screen.
RECT aboveTheScreen(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    // Puts the bottom edge at y = 40: a window from 100 to 700 moves by -660, to -560 and 40,
    // which leaves its title bar out of reach.
    OffsetRect(&r, 0, -r.bottom + 40);
    return r;
}

TEST_F(ShellTest, WindowReturnsInsideTheWorkAreaWhenWhatItFitsIntoMayHaveChanged) {
    startShell();
    const struct {
        const char* event;
        // SendMessageW to a window of this thread returns after its procedure has run. The
        // placement is therefore checked without running the message loop, and the suggested
        // rectangle below outlives its use.
        std::function<void()> deliver;
    } cases[] = {
        {"taskbar moved", [&] { SendMessageW(window, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0); }},
        {"display changed",
         [&] { SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024)); }},
        {"shown from the tray",
         [&] {
             ShowWindow(window, SW_HIDE);
             app->onTrayIconMouseDown();
         }},
        {"DPI changed, suggested above the screen",
         [&] {
             RECT suggested = aboveTheScreen(window);
             SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(96, 96),
                          reinterpret_cast<LPARAM>(&suggested));
         }},
    };
    // Every case starts by pushing the window out again, so none can pass on the correction made
    // by the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        const RECT away = aboveTheScreen(window);
        SetWindowPos(window, nullptr, away.left, away.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        c.deliver();
        RECT placed{};
        GetWindowRect(window, &placed);
        EXPECT_TRUE(liesInside(placed, workAreaOf(window)));
        EXPECT_EQ(placed.right - placed.left, away.right - away.left) << "same size";
        EXPECT_EQ(placed.bottom - placed.top, away.bottom - away.top);
    }
}

}  // namespace
}  // namespace lumivo::testing
