/*
 * Plays the user and the system against the shell and checks after each step that engine, page
 * button and files agree. startShell must run before any action, because the actions use the
 * window and button handles it stores. The manual clock moves only in runUntil, so several actions
 * can share one instant. Each ended session is reported through the handler connected in SetUp,
 * which raises the counter that the actions compare before and after.
 */
#include "soak_fixture.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "app/tray_icon.h"
#include "core/services/analytics_service.h"
#include "data_files.h"
#include "shell/shell_fixture.h"
#include "support/keyboard_input.h"
#include "support/shared_history.h"
#include "ui/home_page_ids.h"
#include "win32/message_pump.h"

namespace lumivo::testing {

namespace {

using namespace std::chrono_literals;
using win32::testing::drainMessages;

constexpr auto kPumpEvery = 1min;

// A left click in the middle of a control, as the two messages Windows sends.
void click(HWND control) {
    RECT bounds{};
    GetClientRect(control, &bounds);
    // A client rectangle starts at 0,0, so half of right and bottom is the middle: a 200 by 40
    // control is clicked at 100,20.
    const LPARAM centre = MAKELPARAM(bounds.right / 2, bounds.bottom / 2);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    SendMessageW(control, WM_LBUTTONUP, 0, centre);
}

std::wstring windowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

struct ControlSearch {
    int id;
    HWND found;
};

BOOL CALLBACK matchControl(HWND child, LPARAM lp) {
    auto* search = reinterpret_cast<ControlSearch*>(lp);
    if (GetDlgCtrlID(child) != search->id) return TRUE;
    search->found = child;
    // Stops the enumeration at the first match. Without a match, found keeps the null it was
    // given.
    return FALSE;
}

BOOL CALLBACK collectDialog(HWND child, LPARAM lp) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    // A dialog that exists but is hidden does not count as an open notice.
    if (std::wcscmp(className, L"LumivoDialog") == 0 && IsWindowVisible(child)) {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(child);
    }
    return TRUE;
}

}  // namespace

void SoakFixture::SetUp() {
    // Loading comes first so that it cannot overwrite the values set below. Saving them afterwards
    // makes the file equal to memory, which settingsFileHolds later compares.
    settings.load();
    // The first-run dialog is modal and would hold the loop.
    settings.settings.onboardingSeen = true;
    settings.settings.intervalSeconds = kEngineTick.count();
    settings.settings.timedMinutes = kTimedMinutes;
    // The rule ends a session only while the awake port reports a low battery (batteryFalls).
    settings.settings.batteryAutoOffEnabled = true;
    settings.settings.stillOnReminderHours = 1;
    settings.save();
    sharedHistory().load();
    sharedHistory().sessions.clear();  // kept in memory from earlier tests
    _listening.push_back(sessions.ended.connect([this] { _afterSessionEnded(); }));
}

void SoakFixture::TearDown() {
    // The shell goes before the engine is turned off, so a session still running after a failed
    // test ends with no window left.
    app.reset();
    service.turnOff({.silent = true});
    // A destroyed shell posts WM_QUIT.
    MSG quit;
    // Left in the queue, the message would end the next message loop on this thread.
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

void SoakFixture::startShell() {
    app = std::make_unique<LumivoApp>(settings, sessions, service, timers, systemPagePorts());
    // Script times count from here, so this must be read before the clock is moved.
    started = clock.now();
    _window = app->window();
    _powerButton = _control(page_ids::kPowerButton);
    // A fatal assertion leaves only this function, so the caller has to check HasFailure before it
    // goes on.
    ASSERT_NE(_powerButton, nullptr);
    _listening.push_back(service.statusChanged.connect(
        [this](const std::string& status) { _lastStatus = status; }));
    app->show();
    ASSERT_TRUE(win32::testing::pumpUntil([&] { return trayHasIcon(_window); }));
    ASSERT_TRUE(ctrlShiftATaken());
}

void SoakFixture::runUntil(TimePoint end) {
    // Steps are cut at the target: with 185 s to go the clock moves 60, 60, 60 and 5 s. If the
    // target is the present instant, nothing advances and no message is pumped.
    while (clock.now() < end) {
        manualTimers.advance(
            std::min<std::chrono::system_clock::duration>(end - clock.now(), kPumpEvery));
        // The fake records every nudge and every power request: thousands a day, which would
        // read as the program's own growth.
        awake.calls.clear();
        awake.requests.clear();
        drainMessages();
    }
}

void SoakFixture::trayToggle() {
    _switchesOnOrOff([&] { app->onTrayMenuItemClick("toggle"); });
}

void SoakFixture::hotkey() {
    // The state is read before the key press, because the loop below waits for it to change. The
    // hotkey arrives as a message, unlike the tray menu actions, which call the shell directly.
    const bool wasOn = service.isOn();
    _switchesOnOrOff([&] {
        ASSERT_TRUE(pressCtrlShiftA());
        EXPECT_TRUE(win32::testing::pumpUntil([&] { return service.isOn() != wasOn; }))
            << "Ctrl+Shift+A did nothing";
    });
}

void SoakFixture::powerButtonClick() {
    _switchesOnOrOff([&] { click(_powerButton); });
    // The button saves the nudge and auto-off fields before it switches.
    ++settingsWrites;
    EXPECT_TRUE(settingsFileHolds(dataDir() / "settings.json", settings.settings));
}

void SoakFixture::hide() {
    // SendMessageW returns after the window has handled the close, so its visibility can be
    // checked at once.
    SendMessageW(_window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(_window));
    ++hides;
}

void SoakFixture::showFromMenu() {
    app->onTrayMenuItemClick("show");
    EXPECT_TRUE(IsWindowVisible(_window));
}

void SoakFixture::showFromIcon() {
    // The low word carries the mouse event and the high word the icon's id, the layout of version
    // 4 notification icons.
    SendMessageW(_window, TrayIcon::kCallbackMessage, 0,
                 MAKELPARAM(WM_LBUTTONDOWN, TrayIcon::kIconId));
    EXPECT_TRUE(IsWindowVisible(_window));
}

// Changes only what the fake reports. The session runs on until the engine's next tick, so the
// script looks for its end 5 s later.
void SoakFixture::batteryFalls() { awake.power = PowerInfo{10, false, "Battery 10%"}; }

// A fresh fake supplies the reading, so its default must not count as a low battery.
void SoakFixture::mainsPowerBack() { awake.power = FakeAwake{}.power; }

void SoakFixture::closeNotice() {
    // The handle is copied before the click, so that the wait below can tell when this very window
    // is gone.
    const std::vector<HWND> open = _notices();
    ASSERT_EQ(open.size(), 1u);
    click(GetDlgItem(open[0], 1));  // OK
    // A closed dialog's window goes once the message that closed it is done.
    EXPECT_TRUE(win32::testing::pumpUntil([&] { return !IsWindow(open[0]); }));
    drainMessages();
}

void SoakFixture::expectEndedByTimer() { _expectEndedWith("OFF - timer ended"); }

void SoakFixture::expectEndedByBattery() {
    // The reading of 10% lies below the 15% that the notice names.
    _expectEndedWith("OFF - battery low");
    _expectOneNotice(L"Battery below 15%. Lumivo turned off.");
}

void SoakFixture::expectStillOnNotice() {
    EXPECT_TRUE(service.isOn()) << "the reminder does not end the session";
    _expectOneNotice(L"Still on? Lumivo has been active for 1h.");
}

void SoakFixture::sample() {
    // Pending messages run first, so that windows and memory about to be released are not counted.
    drainMessages();
    samples.push_back(ResourceSample::take());
    // Pushed together with the sample, so that one index means the same hour in both vectors.
    historySizes.push_back(sharedHistory().sessions.size());
}

// A preset picked during a session replaces it: the engine is on before and after, yet one session
// has ended and one has started. From off, only the start is counted. Zero minutes stands for a
// session without auto-off.
void SoakFixture::_preset(const char* key, std::int64_t minutes) {
    const bool wasOn = service.isOn();
    const int endedBefore = sessionsEnded;
    app->onTrayMenuItemClick(key);
    ++sessionsStarted;
    ASSERT_TRUE(service.isOn());
    EXPECT_EQ(service.sessionMinutes(), minutes);
    EXPECT_EQ(sessionsEnded, endedBefore + (wasOn ? 1 : 0));
    _expectPageShowsEngine();
}

// For the actions that turn a running session off, or start one with the saved auto-off.
void SoakFixture::_switchesOnOrOff(const std::function<void()>& action) {
    const bool wasOn = service.isOn();
    const int endedBefore = sessionsEnded;
    action();
    // If the state did not flip, the checks below would judge the wrong branch, so this one is
    // fatal.
    ASSERT_NE(service.isOn(), wasOn);
    if (wasOn) {
        EXPECT_EQ(sessionsEnded, endedBefore + 1);
    } else {
        ++sessionsStarted;
        EXPECT_EQ(service.sessionMinutes(), kTimedMinutes);
    }
    _expectPageShowsEngine();
}

void SoakFixture::_expectEndedWith(const std::string& status) {
    EXPECT_FALSE(service.isOn());
    EXPECT_EQ(_lastStatus, status);
    _expectPageShowsEngine();
}

void SoakFixture::_expectPageShowsEngine() {
    // The button names the action it offers, so a running session shows TURN OFF.
    EXPECT_EQ(windowText(_powerButton), service.isOn() ? L"TURN OFF" : L"TURN ON");
}

void SoakFixture::_expectOneNotice(const std::wstring& body) {
    const std::vector<HWND> open = _notices();
    // Fatal, because open[0] is read next and an empty list has no such element.
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(windowText(open[0]), body);
    ++noticesShown;
}

// Every write of the history must be whole: it is read back right after each one.
void SoakFixture::_afterSessionEnded() {
    ++sessionsEnded;
    const auto& history = sharedHistory().sessions;
    // The count is raised first, and the record must already be in the history when the signal
    // fires. After 5 sessions 5 records are expected; with a limit of 200, 250 sessions still
    // leave 200.
    EXPECT_EQ(history.size(), std::min<std::size_t>(sessionsEnded, AnalyticsService::kMaxSessions));
    EXPECT_TRUE(historyFileHolds(dataDir() / "analytics.json", history));
    EXPECT_TRUE(settingsFileHolds(dataDir() / "settings.json", settings.settings));
}

HWND SoakFixture::_control(int id) const {
    ControlSearch search{id, nullptr};
    // The search covers all descendants of the shell's window, so nested controls are found too.
    // The result is null if no control has the id.
    EnumChildWindows(_window, matchControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> SoakFixture::_notices() const {
    std::vector<HWND> found;
    EnumChildWindows(_window, collectDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace lumivo::testing
