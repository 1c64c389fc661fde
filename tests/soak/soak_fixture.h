#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/lumivo_app.h"
#include "core/services/analytics_service.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "core/session/session_controller.h"
#include "counting_scheduler.h"
#include "resource_sample.h"
#include "support/fake_awake.h"
#include "support/manual_clock.h"
#include "support/manual_scheduler.h"
#include "support/shared_history.h"
#include "support/temp_profile.h"

namespace lumivo::testing {

// The real shell (window, page, tray icon and menu, hotkey) over the real settings, history and
// engine in a temporary profile, with the page's and the engine's timers on a manual clock. The
// user's actions check that they did what they should; every history write is read back.
class SoakFixture : public ::testing::Test {
protected:
    // The auto-off that the power button, "toggle" and the hotkey start sessions with.
    static constexpr std::int64_t kTimedMinutes = 3;
    static constexpr std::chrono::seconds kEngineTick{5};  // the shortest nudge interval
    static constexpr std::chrono::seconds kPageTick{1};

    void SetUp() override;
    void TearDown() override;

    // Creates and shows the shell and waits until the tray icon and the hotkey are set up.
    void startShell();
    // Moves the clock to `end`, running the message loop after each simulated minute so that
    // the page paints what its ticks invalidated and posted work runs.
    void runUntil(TimePoint end);

    // What the user does.
    void trayToggle();
    void trayOn30() { _preset("on30", 30); }
    void trayOn60() { _preset("on60", 60); }
    void trayOnUntil() { _preset("onUntil", 0); }
    void hotkey();  // Ctrl+Shift+A on the keyboard
    void powerButtonClick();
    void hide();  // the window's close button
    void showFromMenu();
    void showFromIcon();  // a left click on the tray icon
    void batteryFalls();
    void mainsPowerBack();
    void closeNotice();  // OK on the one open notice

    // What the engine and the page do by themselves.
    void expectEndedByTimer();
    void expectEndedByBattery();
    void expectStillOnNotice();

    void sample();

    std::filesystem::path dataDir() const { return profile.dataDir(); }

    TempProfile profile;
    SettingsService settings;
    ManualClock clock;
    ManualScheduler manualTimers{clock};
    CountingScheduler timers{manualTimers};
    // Not the real power calls: each real nudge blocks for about 40 ms (twelve minutes for a
    // day's ticks) and moves the cursor; and a battery must be able to fall on cue.
    FakeAwake awake;
    LumivoService service{settings, clock, timers, awake};
    SessionController sessions{service, sharedHistory()};
    std::unique_ptr<LumivoApp> app;
    TimePoint started;  // when the shell was created

    int sessionsStarted = 0;
    int sessionsEnded = 0;
    int settingsWrites = 0;
    int hides = 0;
    int noticesShown = 0;
    std::vector<ResourceSample> samples;    // one an hour, from the end of the first on
    std::vector<std::size_t> historySizes;  // the history's records at each sample

private:
    void _preset(const char* key, std::int64_t minutes);
    void _switchesOnOrOff(const std::function<void()>& action);
    void _expectEndedWith(const std::string& status);
    void _expectPageShowsEngine();
    void _expectOneNotice(const std::wstring& body);
    void _afterSessionEnded();
    HWND _control(int id) const;
    std::vector<HWND> _notices() const;

    HWND _window = nullptr;
    HWND _powerButton = nullptr;
    std::string _lastStatus;  // what the engine told the page last
    std::vector<Connection> _listening;
};

}  // namespace lumivo::testing
