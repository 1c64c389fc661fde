// What a user sees of the state without the window: the tray icon's picture and tooltip, and
// the notice card when the state changes behind a hidden window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/change_notices.h"
#include "app/hotkey.h"
#include "app/tray_icon.h"
#include "core/session/tray_picture.h"
#include "shell_fixture.h"
#include "support/accessible_reading.h"
#include "support/fake_system_colors.h"
#include "support/icon_pixels.h"
#include "support/taskbar_theme_value.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using win32::testing::pumpUntil;

// What the notification area was last given, read where the shell's entry point is called.
struct TrayShown {
    std::wstring tooltip;
    std::vector<std::uint32_t> icon;
};
TrayShown shown;

BOOL WINAPI recordingShellNotify(DWORD message, PNOTIFYICONDATAW data) {
    if (message == NIM_ADD || message == NIM_MODIFY) {
        if (data->uFlags & NIF_TIP) shown.tooltip = data->szTip;
        // Read at once: the icon is the tray's to destroy once replaced.
        if (data->uFlags & NIF_ICON) shown.icon = pixelsOf(data->hIcon);
    }
    return Shell_NotifyIconW(message, data);
}

const SessionOrigin kSchedule{SessionSource::schedule, "schedule until 17:00", " - schedule"};

// The top-level notice cards of this process.
std::vector<HWND> noticeCards() {
    std::vector<HWND> cards;
    HWND card = nullptr;
    while ((card = FindWindowExW(nullptr, card, NoticeCard::kClassName, nullptr)) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(card, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(card)) cards.push_back(card);
    }
    return cards;
}

std::wstring textOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

class StateAtAGlanceTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        clearTaskbarLight();
        shown = {};
    }

    void startHiddenShell() { ShellTest::startHiddenShell(&recordingShellNotify); }

    std::vector<std::uint32_t> picture(GlanceState state, const TrayColors& colors) const {
        const int size = GetSystemMetricsForDpi(SM_CXSMICON, GetDpiForWindow(window));
        return drawTrayPicture(state, colors, size).pixels;
    }
    std::vector<std::uint32_t> picture(GlanceState state) const {
        return picture(state, TrayColors::forDarkTaskbar());
    }

    void pressHotkey() { SendMessageW(window, WM_HOTKEY, kToggleHotkeyId, 0); }
    void lockOrUnlock(WPARAM change) { SendMessageW(window, WM_WTSSESSION_CHANGE, change, 0); }
};

// However the state changes, the icon and the tooltip say so before the change's message
// returns: the tray menu, the hotkey, a command, a rule, the display switch, a paused lock, a
// session ending by itself.
TEST_F(StateAtAGlanceTest, TheIconAndTheTooltipFollowEveryChangeOfState) {
    startHiddenShell();
    EXPECT_EQ(shown.tooltip, L"Lumivo - OFF");
    EXPECT_EQ(shown.icon, picture(GlanceState::off));

    const struct {
        const char* name;
        std::function<void()> change;
        GlanceState state;
        const wchar_t* tooltip;
    } cases[] = {
        {"tray menu: 30 min", [&] { choose("on30"); }, GlanceState::on,
         L"Lumivo - ON, 30 min left"},
        {"tray menu: toggle", [&] { choose("toggle"); }, GlanceState::off, L"Lumivo - OFF"},
        {"hotkey", [&] { pressHotkey(); }, GlanceState::on, L"Lumivo - ON, until turned off"},
        {"--off", [&] { app->runCommand({.kind = AppCommandKind::off}); }, GlanceState::off,
         L"Lumivo - OFF"},
        {"a schedule rule", [&] { sessions.turnOn(0, kSchedule); }, GlanceState::onByRule,
         L"Lumivo - ON, schedule until 17:00"},
        {"display may sleep",
         [&] {
             settings.settings.keepDisplayOn = false;
             settings.save();
         },
         GlanceState::onByRule, L"Lumivo - ON (display may sleep), schedule until 17:00"},
        {"locked, paused",
         [&] {
             settings.settings.lockBehavior = "pause";
             lockOrUnlock(WTS_SESSION_LOCK);
         },
         GlanceState::paused, L"Lumivo - ON (display may sleep), paused while locked"},
        {"unlocked", [&] { lockOrUnlock(WTS_SESSION_UNLOCK); }, GlanceState::onByRule,
         L"Lumivo - ON (display may sleep), schedule until 17:00"},
        {"ended by itself", [&] { sessions.turnOff({.status = "OFF - process ended"}); },
         GlanceState::off, L"Lumivo - OFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(shown.tooltip, c.tooltip);
        EXPECT_EQ(shown.icon, picture(c.state));
    }
}

// Settings' light taskbar, told by the broadcast Windows sends, and back, then high contrast: no
// restart needed.
TEST_F(StateAtAGlanceTest, TheTaskbarsModeAndHighContrastRedrawThePictureAtTheBroadcast) {
    startHiddenShell();
    sessions.turnOn(0);
    ASSERT_EQ(shown.icon, picture(GlanceState::on));
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "to light" : "to dark");
        setTaskbarLight(light);
        SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
        EXPECT_EQ(shown.icon, picture(GlanceState::on, light ? TrayColors::forLightTaskbar()
                                                             : TrayColors::forDarkTaskbar()));
    }
    // High contrast: the system's text colour, whichever mode the taskbar is in.
    FakeSystemColors system;
    system.highContrast = true;
    SendMessageW(window, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_EQ(shown.icon,
              picture(GlanceState::on, TrayColors::highContrast(system[COLOR_WINDOWTEXT])));
}

// The user types in another window while Lumivo is hidden; the hotkey turns it on, then off.
TEST_F(StateAtAGlanceTest, TheHotkeyWhileHiddenShowsOneCardThatLeavesTheFocusWhereItWas) {
    startHiddenShell();
    const win32::UniqueWindow typing(CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW, 10, 10,
                                                     300, 200, nullptr, nullptr, nullptr, nullptr));
    ShowWindow(typing.get(), SW_SHOW);
    SetForegroundWindow(typing.get());
    SetFocus(typing.get());
    ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == typing.get(); }));

    for (const auto* expected : {L"Lumivo ON - until turned off", L"Lumivo OFF"}) {
        SCOPED_TRACE(expected);
        pressHotkey();
        ASSERT_TRUE(pumpUntil([&] {
            const std::vector<HWND> cards = noticeCards();
            return cards.size() == 1 && textOf(cards[0]) == expected;
        }));
        const std::vector<HWND> cards = noticeCards();
        ASSERT_EQ(cards.size(), 1u) << "a second change replaces the first card";
        EXPECT_EQ(textOf(cards[0]), expected);
        EXPECT_EQ(GetForegroundWindow(), typing.get());
        EXPECT_EQ(GetFocus(), typing.get());
        const LONG_PTR exStyle = GetWindowLongPtrW(cards[0], GWL_EXSTYLE);
        EXPECT_EQ(exStyle & (WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_TOPMOST),
                  WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_TOPMOST);
    }
    EXPECT_TRUE(pumpUntil([] { return noticeCards().empty(); }, 10s)) << "gone after a while";
    EXPECT_EQ(GetForegroundWindow(), typing.get());
}

// The notices on their own, over the fixture's sessions and a hidden frame: who gets one, who
// does not, and what waits for an unlock.
class ChangeNoticesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        frame.reset(CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                    nullptr, nullptr, nullptr));
        ASSERT_TRUE(frame);
    }

    std::unique_ptr<ChangeNotices> notices(bool acceptsNotices = true) {
        auto made =
            std::make_unique<ChangeNotices>(frame.get(), sessions, settings, dispatcher, calendar,
                                            [this] { return userSeesTheOutcome; });
        made->userAcceptsNotices = [acceptsNotices] { return acceptsNotices; };
        return made;
    }

    // Runs what the change posted: tasks run in the order they were posted.
    void settle() {
        bool done = false;
        dispatcher.post([&] { done = true; });
        ASSERT_TRUE(pumpUntil([&] { return done; }));
    }

    win32::UniqueWindow frame;
    SystemCalendar calendar;
    bool userSeesTheOutcome = false;
};

TEST_F(ChangeNoticesTest, OnlyAChangeTheUserDidNotSeeComesUp) {
    const struct {
        const char* name;
        std::function<void()> before;
        bool acceptsNotices;
        std::function<void()> change;
        const wchar_t* card;  // none: no card
    } cases[] = {
        {"a rule starts", [] {}, true, [&] { sessions.turnOn(0, kSchedule); },
         L"Lumivo ON - schedule until 17:00"},
        {"the timer ends", [&] { sessions.turnOn(30); }, true,
         [&] { sessions.turnOff({.status = "OFF - timer ended"}); }, L"Lumivo OFF - timer ended"},
        {"a status line alone", [&] { sessions.turnOn(30); }, true, [&] { service.onResumed(); },
         nullptr},
        {"the user saw it happen", [&] { userSeesTheOutcome = true; }, true,
         [&] { sessions.turnOn(0); }, nullptr},
        {"turned off in the Options", [&] { settings.settings.showChangeNotice = false; }, true,
         [&] { sessions.turnOn(0); }, nullptr},
        {"the window is shown", [&] { ShowWindow(frame.get(), SW_SHOWNOACTIVATE); }, true,
         [&] { sessions.turnOn(0); }, nullptr},
        {"a presentation runs", [] {}, false, [&] { sessions.turnOn(0); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sessions.turnOff({.silent = true});
        settings.settings.showChangeNotice = true;
        userSeesTheOutcome = false;
        ShowWindow(frame.get(), SW_HIDE);
        c.before();
        const auto watching = notices(c.acceptsNotices);
        c.change();
        settle();
        EXPECT_EQ(watching->card().shown(), c.card != nullptr);
        if (c.card) {
            EXPECT_EQ(watching->card().text(), c.card);
        }
    }
}

// Ended by the lock itself: nobody sees the screen, so the card waits for the unlock.
TEST_F(ChangeNoticesTest, AChangeWhileLockedIsShownAtTheUnlock) {
    settings.settings.lockBehavior = "end";
    sessions.turnOn(0);
    const auto watching = notices();
    service.onLocked();
    settle();
    EXPECT_FALSE(service.isOn());
    EXPECT_FALSE(watching->card().shown());
    service.onUnlocked();
    watching->onUnlocked();
    EXPECT_TRUE(watching->card().shown());
    EXPECT_EQ(watching->card().text(), L"Lumivo OFF - locked");
}

// A screen reader is told of the card as an alert, and reads its text.
TEST_F(ChangeNoticesTest, TheCardIsAnnouncedAsAnAlertThatReadsItsText) {
    const ComApartment com;
    WinEventRecorder events(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT);
    ASSERT_TRUE(events.hooked());
    const auto watching = notices();
    sessions.turnOn(0);
    settle();
    const HWND card = watching->card().window();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(events.waitFor(EVENT_SYSTEM_ALERT, card));
    const Reading reading = read(card);
    EXPECT_EQ(reading.role, ROLE_SYSTEM_ALERT);
    EXPECT_EQ(reading.name, L"Lumivo ON - until turned off");
}

}  // namespace
}  // namespace lumivo::testing
