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

BOOL CALLBACK collectStaticText(HWND child, LPARAM found) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (wcscmp(className, L"LumivoStaticText") == 0) {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
    }
    return TRUE;
}

class ShellAccessibilityTest : public ShellTest {
protected:
    // The page's second line of text, under the power line.
    HWND statusLine() const {
        std::vector<HWND> texts;
        EnumChildWindows(window, collectStaticText, reinterpret_cast<LPARAM>(&texts));
        return texts.size() > 1 ? texts[1] : nullptr;
    }

    ComApartment com;
};

TEST_F(ShellAccessibilityTest, TheHotkeyAndTheTrayAnnounceTheNewStatus) {
    ASSERT_TRUE(com.ok());
    startShell();
    const HWND status = statusLine();
    ASSERT_NE(status, nullptr);
    WinEventRecorder events;
    ASSERT_TRUE(events.hooked());

    ASSERT_TRUE(pressCtrlShiftA());
    ASSERT_TRUE(events.waitFor(EVENT_OBJECT_NAMECHANGE, status));
    EXPECT_EQ(readAccessible(status).name.rfind(L"ON - Awake", 0), 0u);

    events.clear();
    choose("toggle");
    ASSERT_TRUE(events.waitFor(EVENT_OBJECT_NAMECHANGE, status));
    EXPECT_EQ(readAccessible(status).name, L"OFF");

    events.clear();
    choose("on30");
    ASSERT_TRUE(events.waitFor(EVENT_OBJECT_NAMECHANGE, status));
    EXPECT_EQ(readAccessible(status).name.rfind(L"ON - Awake", 0), 0u);
}

}  // namespace
}  // namespace lumivo::testing
