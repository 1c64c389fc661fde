// What a screen reader hears from the real shell when Lumivo is switched from outside the page:
// the hotkey and the tray menu change the status line, and the line says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_fixture.h"
#include "support/accessible_reading.h"
#include "support/keyboard_input.h"

namespace lumivo::testing {
namespace {

using win32::testing::pumpUntil;

class ShellAccessibilityTest : public ShellTest {
protected:
    // The page's second line of text, under the power line.
    HWND statusLine() const {
        const HWND page = FindWindowExW(window, nullptr, L"LumivoHomePage", nullptr);
        const HWND powerLine = FindWindowExW(page, nullptr, L"LumivoTextLabel", nullptr);
        return FindWindowExW(page, powerLine, L"LumivoTextLabel", nullptr);
    }

    ComApartment com;
};

TEST_F(ShellAccessibilityTest, TheHotkeyAndTheTrayAnnounceTheNewStatus) {
    ASSERT_TRUE(com.entered());
    startShell();
    const HWND status = statusLine();
    ASSERT_NE(status, nullptr);
    WinEventRecorder events;
    ASSERT_TRUE(events.hooked());

    ASSERT_TRUE(pressCtrlShiftA());
    ASSERT_TRUE(events.waitFor(EVENT_OBJECT_NAMECHANGE, status));
    EXPECT_EQ(read(status).name.rfind(L"ON - Awake", 0), 0u);

    events.clear();
    choose("toggle");
    ASSERT_TRUE(events.waitFor(EVENT_OBJECT_NAMECHANGE, status));
    EXPECT_EQ(read(status).name, L"OFF");

    events.clear();
    choose("on30");
    ASSERT_TRUE(events.waitFor(EVENT_OBJECT_NAMECHANGE, status));
    EXPECT_EQ(read(status).name.rfind(L"ON - Awake", 0), 0u);
}

}  // namespace
}  // namespace lumivo::testing
