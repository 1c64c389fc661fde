#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/tray_icon.h"
#include "shell_fixture.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using win32::testing::pumpUntil;

// The balloons the shell asked for, read where the shell's entry point is called.
std::vector<std::wstring> balloons;

// Passed to the app as a plain function pointer, so it cannot carry state and writes to the shared
// vector instead. It still forwards to the real shell, because startHiddenShell waits for the icon
// to exist there. Calls without NIF_INFO, such as adding the icon, pass through unrecorded.
BOOL WINAPI recordingShellNotify(DWORD message, PNOTIFYICONDATAW data) {
    if (message == NIM_MODIFY && (data->uFlags & NIF_INFO)) {
        EXPECT_TRUE(data->dwInfoFlags & NIIF_RESPECT_QUIET_TIME);
        // NIIF_RESPECT_QUIET_TIME lies outside the icon bits, so the mask is needed before
        // comparing: 0x84 & 0x0F leaves 4, which is NIIF_USER.
        EXPECT_EQ(data->dwInfoFlags & NIIF_ICON_MASK, static_cast<DWORD>(NIIF_USER));
        EXPECT_NE(data->hBalloonIcon, nullptr) << "the program's own icon";
        balloons.push_back(data->szInfo);
    }
    return Shell_NotifyIconW(message, data);
}

// The pair behind `wanted` holds the text to find and the answer. Returning FALSE after a match
// stops the enumeration. The buffer holds 255 characters and the terminator, so a longer text
// would be cut and never match.
BOOL CALLBACK findText(HWND child, LPARAM wanted) {
    auto& search = *reinterpret_cast<std::pair<std::wstring, bool>*>(wanted);
    wchar_t text[256] = {};
    GetWindowTextW(child, text, 256);
    if (search.first == text && IsWindowVisible(child)) search.second = true;
    return !search.second;
}

// Whether the window shows a notice with this text.
bool showsNotice(HWND window, const std::wstring& text) {
    std::pair<std::wstring, bool> search{text, false};
    // The enumeration also visits children of children, so a notice nested inside the page is
    // found. It finishes before returning, which keeps the local pair valid throughout.
    EnumChildWindows(window, findText, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

class HiddenRemindersTest : public ShellTest {
public:
    // The table of causes below reaches the fixture through these.
    LumivoService& engine() { return service; }
    SleepingClock& time() { return clock; }
    RecordingAwake& power() { return awake; }

protected:
    // These values are in place before the app is constructed. The 4 hours and 15 percent reappear
    // in the expected texts of the table below, so they must change together.
    void SetUp() override {
        ShellTest::SetUp();
        balloons.clear();
        settings.settings.soundEnabled = false;  // no sound device to rely on
        settings.settings.stillOnReminderHours = 4;
        settings.settings.batteryAutoOffEnabled = true;
        settings.settings.batteryThresholdPercent = 15;
    }

    void startHiddenShell() { ShellTest::startHiddenShell(&recordingShellNotify); }

    // Plays the shell's part by sending the callback directly: the event is in the low word of
    // lParam and the icon's id in the high word.
    void clickBalloon() {
        SendMessageW(window, TrayIcon::kCallbackMessage, 0,
                     MAKELPARAM(NIN_BALLOONUSERCLICK, TrayIcon::kIconId));
    }
};

// The cause runs once the shell is started and hidden. The text is expected both in the balloon
// and in the notice.
struct ReminderCase {
    const char* name;
    std::function<void(HiddenRemindersTest&)> cause;
    std::wstring text;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name instead of the
// bytes of the struct.
void PrintTo(const ReminderCase& reminder, std::ostream* out) { *out << reminder.name; }

// Each reminder the engine raises while the window is away reaches the tray once, and a click
// on the balloon brings the window up with the same notice in it.
class EachReminder : public HiddenRemindersTest,
                     public ::testing::WithParamInterface<ReminderCase> {};

TEST_P(EachReminder, ReachesTheTrayAndTheBalloonOpensTheNotice) {
    startHiddenShell();
    GetParam().cause(*this);
    ASSERT_TRUE(pumpUntil([] { return !balloons.empty(); }));
    // Comparing the whole vector checks the text and the count together.
    EXPECT_EQ(balloons, std::vector<std::wstring>{GetParam().text});

    clickBalloon();
    EXPECT_TRUE(windowShown());
    EXPECT_TRUE(showsNotice(window, GetParam().text));
    // Counted again after the click, since showing the window must not raise a second balloon.
    EXPECT_EQ(balloons.size(), 1u) << "one balloon per reminder";
}

INSTANTIATE_TEST_SUITE_P(
    HiddenReminders, EachReminder,
    ::testing::Values(
        ReminderCase{"TaskFinished",
                     [](HiddenRemindersTest& t) {
                         // One minute of task against 61 seconds of clock leaves the deadline one
                         // second in the past.
                         t.engine().startTaskTimer(1);
                         t.time().sleepFor(61s);  // the page looks at the task every second
                     },
                     L"Task timer finished."},
        ReminderCase{"StillOn",
                     [](HiddenRemindersTest& t) {
                         t.engine().turnOn(0);
                         t.time().sleepFor(4h + 1min);
                         t.engine().onResumed();  // ticks at once
                     },
                     L"Still on? Lumivo has been active for 4h."},
        ReminderCase{"BatteryLow",
                     [](HiddenRemindersTest& t) {
                         t.engine().turnOn(0);
                         // A reading of 10 is below the threshold of 15. The expected text names
                         // the threshold, not the reading.
                         t.power().power = PowerInfo{10, false, "Battery 10%"};
                         t.engine().onResumed();
                     },
                     L"Battery below 15%. Lumivo turned off."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HiddenRemindersTest, AMinimisedWindowGetsTheBalloonAndAShownOneOnlyItsNotice) {
    startHiddenShell();
    choose("show");
    service.startTaskTimer(1);
    clock.sleepFor(61s);
    ASSERT_TRUE(pumpUntil([&] { return showsNotice(window, L"Task timer finished."); }));
    // Checked once the notice is up, so the reminder has already been handled and the empty list
    // means something.
    EXPECT_TRUE(balloons.empty());

    // The list is still empty here, so the balloon awaited below must come from the second task
    // timer.
    ShowWindow(window, SW_MINIMIZE);
    service.startTaskTimer(1);
    clock.sleepFor(61s);
    ASSERT_TRUE(pumpUntil([] { return !balloons.empty(); }));
    EXPECT_EQ(balloons, std::vector<std::wstring>{L"Task timer finished."});
}

TEST_F(HiddenRemindersTest, TurnedOffInTheOptionsNoBalloonButTheNoticeWaits) {
    settings.settings.hiddenReminders = false;
    startHiddenShell();
    service.startTaskTimer(1);
    clock.sleepFor(61s);
    ASSERT_TRUE(pumpUntil([&] { return !service.taskEndsAt(); }));
    // The notice is raised by the same signal, after the balloon would have been.
    choose("show");
    EXPECT_TRUE(showsNotice(window, L"Task timer finished."));
    EXPECT_TRUE(balloons.empty());
}

}  // namespace
}  // namespace lumivo::testing
