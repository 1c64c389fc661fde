/*
 * Drives the real shell through tray menu keys, window messages and key presses, then checks the
 * result from outside: the engine's state, the session history, the tray icon, the hotkey and the
 * window itself. Each test puts its settings in place before startShell(), which returns once the
 * tray icon is there. Menu choices and sent messages run on the test's own thread, so most
 * outcomes are checked straight after the call. The hotkey, broadcasts and repainting come through
 * the message loop and have to be pumped for. A session enters the history when it ends, so an
 * empty history also shows that one is still running.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/single_instance.h"
#include "app/tray_icon.h"
#include "shell_fixture.h"
#include "support/keyboard_input.h"
#include "ui/home_page_ids.h"
#include "ui/options/options_ids.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using win32::testing::drainMessages;
using win32::testing::pumpFor;
using win32::testing::pumpUntil;

// Times around an action, to place what it recorded.
struct Span {
    TimePoint from;
    TimePoint to;
    // Both ends count, because a quick action can get the same clock reading before and after.
    bool holds(const DateTime& at) const { return from <= at.time && at.time <= to; }
};

// Reads the clock on either side of the action, so a time recorded during it must lie within the
// span returned.
template <class Action>
Span timed(Action action) {
    const TimePoint from = std::chrono::system_clock::now();
    action();
    return {from, std::chrono::system_clock::now()};
}

TEST_F(ShellTest, CloseHidesTheWindowAndTheSessionTrayAndHotkeyGoOn) {
    startShell();
    ASSERT_TRUE(windowShown());
    // With a session running, the checks below can tell hiding from quitting, which would end it.
    choose("toggle");

    SendMessageW(window, WM_CLOSE, 0, 0);

    EXPECT_FALSE(windowShown());
    EXPECT_TRUE(IsWindow(window)) << "closing only hides";
    EXPECT_TRUE(service.isOn());
    EXPECT_TRUE(trayHasIcon(window));
    EXPECT_TRUE(ctrlShiftATaken());
    EXPECT_TRUE(history().empty()) << "no session ended";
}

TEST_F(ShellTest, ToggleStartsASessionWithTheSavedAutoOffAndEndsItAgain) {
    settings.settings.timedMinutes = 45;
    startShell();

    const Span started = timed([&] { choose("toggle"); });
    ASSERT_TRUE(service.isOn());
    EXPECT_EQ(service.buildStatus(), "ON - Awake 00:00:00 - auto-off 45m");
    // Stops the test here if there is no auto-off, as the next line dereferences it.
    ASSERT_TRUE(service.autoOffAt());
    // Takes the 45 minutes off the distance between start and auto-off. An auto-off 45 minutes and
    // 0.4 seconds after the start leaves 0.4 seconds, which passes.
    EXPECT_LT(std::chrono::abs(*service.autoOffAt() - *service.sessionStart() - 45min), 1s);

    choose("toggle");
    EXPECT_FALSE(service.isOn());
    ASSERT_EQ(history().size(), 1u);
    EXPECT_TRUE(started.holds(history()[0].startedAt)) << "the start was recorded on the click";
}

struct PresetCase {
    const char* key;
    // Zero stands for a session without an auto-off, as the has_value() check in the test expects.
    std::int64_t minutes;
};

class PresetTest : public ShellTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(PresetTest, StartsASessionOfItsLengthAndRecordsTheStart) {
    settings.settings.timedMinutes = 45;  // presets ignore the saved auto-off
    startShell();

    const Span started = timed([&] { choose(GetParam().key); });
    ASSERT_TRUE(service.isOn());
    EXPECT_EQ(service.sessionMinutes(), GetParam().minutes);
    EXPECT_EQ(service.autoOffAt().has_value(), GetParam().minutes > 0);

    choose("toggle");
    ASSERT_EQ(history().size(), 1u);
    EXPECT_TRUE(started.holds(history()[0].startedAt));
}

// The key becomes the last part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(TrayMenu, PresetTest,
                         ::testing::Values(PresetCase{"on30", 30}, PresetCase{"on60", 60},
                                           PresetCase{"onUntil", 0}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST_F(ShellTest, PresetWhileOnEndsTheRunningSessionBeforeTheNewOne) {
    startShell();
    const Span first = timed([&] { choose("onUntil"); });
    std::vector<std::string> statuses;
    // Connected after the first session has started, so the first status heard belongs to the
    // change of sessions.
    const Connection hearStatuses = service.statusChanged.connect(
        [&](const std::string& status) { statuses.push_back(status); });

    const Span second = timed([&] { choose("on60"); });

    ASSERT_EQ(history().size(), 1u) << "the first session has its record";
    EXPECT_TRUE(first.holds(history()[0].startedAt));
    // The first session's end falls within the second choice, so it was that choice that ended it.
    EXPECT_TRUE(second.holds(history()[0].endedAt));
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "OFF");
    EXPECT_EQ(service.sessionMinutes(), 60);

    choose("toggle");
    ASSERT_EQ(history().size(), 2u);
    EXPECT_TRUE(second.holds(history()[1].startedAt)) << "the new start was recorded";
}

// Hidden, the window holds nothing that only painting needs (the logo's bitmap, the cached
// fonts); the first frame after showing makes it all again, and never with GDI+.
TEST_F(ShellTest, ShowAndALeftClickOnTheIconBringTheHiddenWindowBack) {
    long shownHolds = 0;
    // The baseline is captured by reference and must be measured before the first call. A failed
    // ASSERT leaves only this lambda, not the test.
    const auto hide = [&] {
        SendMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_FALSE(windowShown());
        EXPECT_LT(win32::LiveGdiObjects::count(), shownHolds);
    };
    const auto expectPaintedAsBefore = [&] {
        // Painting happens as messages are handled, so the count is polled until it is back at the
        // baseline. An exact match also catches objects left over from an earlier showing.
        EXPECT_TRUE(pumpUntil([&] { return win32::LiveGdiObjects::count() == shownHolds; }))
            << win32::LiveGdiObjects::count() << " GDI objects, not " << shownHolds;
        EXPECT_EQ(GetModuleHandleW(L"gdiplus.dll"), nullptr);
    };
    startShell();
    // Forces the first frame and empties the queue, so that the baseline includes what painting
    // creates.
    UpdateWindow(window);
    drainMessages();
    shownHolds = win32::LiveGdiObjects::count();
    hide();

    choose("show");
    EXPECT_TRUE(windowShown());
    expectPaintedAsBefore();

    hide();
    // The icon's callback carries the mouse message in the low word of lParam and the icon's id in
    // the high word.
    SendMessageW(window, TrayIcon::kCallbackMessage, 0,
                 MAKELPARAM(WM_LBUTTONDOWN, TrayIcon::kIconId));
    EXPECT_TRUE(windowShown());
    expectPaintedAsBefore();
}

TEST_F(ShellTest, EveryWayOfShowingTheWindowGivesTheKeyboardToThePowerButton) {
    startShell();
    const auto powerButtonFocused = [&] {
        const HWND focus = GetFocus();
        // The id alone would not do, since a control in another window could share it.
        return IsChild(window, focus) && GetDlgCtrlID(focus) == page_ids::kPowerButton;
    };
    EXPECT_TRUE(powerButtonFocused()) << "at start";
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"tray menu Show", [&] { choose("show"); }},
        {"tray icon click",
         [&] {
             SendMessageW(window, TrayIcon::kCallbackMessage, 0,
                          MAKELPARAM(WM_LBUTTONDOWN, TrayIcon::kIconId));
         }},
        {"second start", [&] { SendMessageW(window, showRunningInstanceMessage(), 0, 0); }},
    };
    for (const auto& [what, show] : ways) {
        // Clears the focus first, so that the button cannot pass by still having it from the round
        // before.
        SetFocus(nullptr);
        SendMessageW(window, WM_CLOSE, 0, 0);
        show();
        EXPECT_TRUE(powerButtonFocused()) << what;
    }
}

TEST_F(ShellTest, UnknownKeysDoNothing) {
    startShell();
    // Hidden first, so that "Show" taken for "show" would be noticed.
    SendMessageW(window, WM_CLOSE, 0, 0);

    // Near misses of real keys: other capitals, an unknown length and a trailing space, so
    // matching has to be exact.
    for (const char* key : {"", "Show", "TOGGLE", "on45", "quit ", "separator"}) {
        choose(key);
        EXPECT_FALSE(service.isOn()) << key;
        EXPECT_FALSE(windowShown()) << key;
        EXPECT_TRUE(IsWindow(window)) << key;
    }
    EXPECT_TRUE(trayHasIcon(window));
}

TEST_F(ShellTest, QuitEndsTheSessionReleasesEverythingAndEndsTheLoop) {
    startShell();
    choose("toggle");
    ASSERT_TRUE(ctrlShiftATaken());

    choose("quit");

    EXPECT_FALSE(service.isOn());
    EXPECT_EQ(history().size(), 1u) << "the running session is recorded";
    // The call returns the thread's previous state, which is how the test reads what the shell
    // left set. ES_CONTINUOUS alone also clears any such request.
    EXPECT_FALSE(SetThreadExecutionState(ES_CONTINUOUS) & ES_SYSTEM_REQUIRED)
        << "the execution state is released";
    EXPECT_FALSE(ctrlShiftATaken());
    EXPECT_FALSE(trayHasIcon(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app->window(), nullptr);
    MSG quit;
    // Only looks at WM_QUIT. TearDown() takes it off the queue before the next test.
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
        << "the message loop ends";
}

struct EndSessionCase {
    const char* name;
    bool sessionEnds;  // WM_ENDSESSION's wParam: false when the sign-out was cancelled
};

class EndSessionTest : public ShellTest, public ::testing::WithParamInterface<EndSessionCase> {};

TEST_P(EndSessionTest, QuitsWithTheSessionRecordedOnlyWhenWindowsGoesAhead) {
    startShell();
    choose("toggle");
    ASSERT_TRUE(service.isOn());

    EXPECT_NE(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0)
        << "Lumivo never holds up a sign-out";
    EXPECT_TRUE(service.isOn()) << "asking is not ending";
    SendMessageW(window, WM_ENDSESSION, GetParam().sessionEnds, ENDSESSION_LOGOFF);

    // One flag decides all the checks below: a cancelled sign-out leaves the session, hotkey, icon
    // and window as they were, and a real one ends them all and adds one record.
    const bool runsOn = !GetParam().sessionEnds;
    EXPECT_EQ(service.isOn(), runsOn);
    EXPECT_EQ(history().size(), runsOn ? 0u : 1u);
    EXPECT_EQ(ctrlShiftATaken(), runsOn);
    EXPECT_EQ(trayHasIcon(window), runsOn);
    EXPECT_EQ(IsWindow(window) != FALSE, runsOn);
}

INSTANTIATE_TEST_SUITE_P(Windows, EndSessionTest,
                         ::testing::Values(EndSessionCase{"SignOut", true},
                                           EndSessionCase{"SignOutCancelled", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The visible dialogs over the page of the shell whose window is `owner`.
std::vector<HWND> dialogsOf(HWND owner) {
    std::vector<HWND> found;
    // The callback captures nothing, so the vector reaches it through the LPARAM. The enumeration
    // goes through nested children too.
    EnumChildWindows(
        owner,
        [](HWND child, LPARAM lp) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            if (wcscmp(name, L"LumivoDialog") == 0 && IsWindowVisible(child)) {
                reinterpret_cast<std::vector<HWND>*>(lp)->push_back(child);
            }
            // Keeps the enumeration going after a match, so that a second open dialog would be
            // counted.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST_F(ShellTest, TrayOptionsShowsTheHiddenWindowWithTheOptionsOpenOnce) {
    startShell();
    SendMessageW(window, WM_CLOSE, 0, 0);

    choose("options");

    EXPECT_TRUE(windowShown());
    std::vector<HWND> open = dialogsOf(window);
    // Must hold before open[0] is used below.
    ASSERT_EQ(open.size(), 1u);
    wchar_t title[32] = {};
    GetWindowTextW(open[0], title, 32);
    EXPECT_STREQ(title, L"Options");
    EXPECT_EQ(GetFocus(), GetDlgItem(open[0], options_ids::kKeepAwakeChoice));

    choose("options");
    EXPECT_EQ(dialogsOf(window).size(), 1u) << "chosen again, the open dialog stays the only one";
}

TEST_F(ShellTest, HotkeyTogglesWithTheSavedAutoOffWhileTheWindowIsHidden) {
    settings.settings.timedMinutes = 45;
    startShell();
    SendMessageW(window, WM_CLOSE, 0, 0);

    // The wait belongs inside the timed action: the key press only queues the hotkey, and the
    // session starts when the loop handles it. The result of the wait is checked by the ASSERT
    // after it.
    const Span started = timed([&] {
        ASSERT_TRUE(pressCtrlShiftA());
        pumpUntil([&] { return service.isOn(); });
    });
    ASSERT_TRUE(service.isOn());
    EXPECT_EQ(service.buildStatus(), "ON - Awake 00:00:00 - auto-off 45m");
    EXPECT_FALSE(windowShown());

    ASSERT_TRUE(pressCtrlShiftA());
    ASSERT_TRUE(pumpUntil([&] { return !service.isOn(); }));
    ASSERT_EQ(history().size(), 1u);
    EXPECT_TRUE(started.holds(history()[0].startedAt));
}

TEST_F(ShellTest, DisabledHotkeyLeavesTheCombinationAlone) {
    settings.settings.hotkeyEnabled = false;
    startShell();
    SendMessageW(window, WM_CLOSE, 0, 0);

    ASSERT_TRUE(pressCtrlShiftA());
    // Something that should not happen gives nothing to wait for, so the loop runs for a fixed
    // time in which a hotkey message would be handled.
    pumpFor(300ms);

    EXPECT_FALSE(service.isOn());
    EXPECT_FALSE(ctrlShiftATaken());
}

TEST_F(ShellTest, TaskbarCreatedPutsTheIconBack) {
    startShell();
    // What an Explorer restart does: the notification area forgets every icon.
    NOTIFYICONDATAW icon = TrayIcon::identity(window);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &icon));
    // Makes sure the icon is really gone, or the last check would pass without the shell doing
    // anything.
    ASSERT_FALSE(trayHasIcon(window));

    // Broadcast, as Explorer does: only top-level windows hear it.
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);

    // The broadcast is posted, so the shell hears it only while the loop runs.
    EXPECT_TRUE(pumpUntil([&] { return trayHasIcon(window); }));
}

}  // namespace
}  // namespace lumivo::testing
