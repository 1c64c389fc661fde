#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/hotkey.h"
#include "app/lumivo_app.h"
#include "app/tray_icon.h"
#include "core/services/analytics_service.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "core/session/session_controller.h"
#include "support/recording_awake.h"
#include "support/sleeping_clock.h"
#include "support/system_page_ports.h"
#include "support/temp_profile.h"
#include "win32/dispatcher.h"
#include "win32/message_pump.h"

namespace lumivo::testing {

// Whether the notification area holds the icon of the shell whose window is `owner`: the shell
// accepts a change only for an icon it has.
inline bool trayHasIcon(HWND owner) {
    NOTIFYICONDATAW probe = TrayIcon::identity(owner);
    probe.uFlags |= NIF_TIP;
    wcscpy_s(probe.szTip, L"Lumivo");
    return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE;
}

// Whether anything holds Ctrl+Shift+A: Windows refuses a second registration of a combination.
inline bool ctrlShiftATaken() {
    constexpr int kProbeId = 0x7E57;
    if (!RegisterHotKey(nullptr, kProbeId, MOD_CONTROL | MOD_SHIFT, 'A')) return true;
    UnregisterHotKey(nullptr, kProbeId);
    return false;
}

// The real shell over real settings, history and engine in a temporary profile, on this
// thread's message loop.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.load();
        // The first-run dialog is modal and would hold the test's message loop.
        settings.settings.onboardingSeen = true;
        settings.save();
        sharedHistory().load();
        sharedHistory().sessions.clear();  // kept in memory from earlier tests
    }

    void TearDown() override {
        app.reset();
        service.turnOff({.silent = true});
        // A destroyed shell posts WM_QUIT, which would end the next test's menus and dialogs.
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    // Creates and shows the shell, then runs the loop until the tray icon and the hotkey are set
    // up after the first frame.
    void startShell() {
        app =
            std::make_unique<LumivoApp>(settings, sessions, service, dispatcher, systemPagePorts());
        window = app->window();
        app->show();
        ASSERT_TRUE(win32::testing::pumpUntil([&] { return trayHasIcon(window); }));
    }

    // Like startShell(), with `notify` standing in for the shell's Shell_NotifyIcon, and then
    // hidden as the window's close button hides it.
    void startHiddenShell(TrayIcon::ShellNotify notify) {
        app =
            std::make_unique<LumivoApp>(settings, sessions, service, dispatcher, systemPagePorts());
        window = app->window();
        app->useShellNotify(notify);
        app->show();
        ASSERT_TRUE(win32::testing::pumpUntil([&] { return trayHasIcon(window); }));
        SendMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_FALSE(windowShown());
    }

    void choose(const std::string& key) { app->onTrayMenuItemClick(key); }

    const std::vector<SessionRecord>& history() const {
        return sharedHistory().sessions;
    }

    bool windowShown() const { return IsWindowVisible(window) != FALSE; }

    TempProfile profile;
    win32::Dispatcher dispatcher;
    SettingsService settings;
    SleepingClock clock;
    RecordingAwake awake;
    LumivoService service{settings, clock, dispatcher, awake};
    SessionController sessions{service, sharedHistory()};
    std::unique_ptr<LumivoApp> app;
    HWND window = nullptr;
};

}  // namespace lumivo::testing
