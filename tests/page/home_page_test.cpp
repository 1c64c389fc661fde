/*
 * Drives the home page through its own controls and checks what comes out: the status line, the
 * saved settings text, the notices, the opened addresses and the quit requests. Each test puts its
 * starting values into `settings` before openPage, because the fields are filled from them as the
 * page opens. Time passes only as a test advances `timers`, which makes awake times exact to the
 * second. The engine reaches the page through its status text, so some tests switch the engine or
 * emit a status directly and watch the page follow.
 */
#include <gtest/gtest.h>

#include "core/services/analytics_service.h"
#include "core/site_links.h"
#include "page_fixture.h"
#include "support/shared_history.h"
#include "ui/home_page_ids.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
namespace ids = page_ids;

class HomePageTest : public PageFixture {
protected:
    std::wstring powerButtonLabel() const {
        wchar_t label[32] = {};
        GetWindowTextW(control(ids::kPowerButton), label, 32);
        return label;
    }
    // The history is shared by the whole process and is not cleared here, so a test compares this
    // count with one taken earlier and never with a fixed number.
    std::size_t recordedSessions() const { return sharedHistory().sessions.size(); }
};

// The four values differ from one another, so a field filled from the wrong setting cannot pass.
TEST_F(HomePageTest, StartsFromTheSettingsWithStatusOffAndThePowerLine) {
    settings.settings.intervalSeconds = 33;
    settings.settings.timedMinutes = 45;
    settings.settings.batteryThresholdPercent = 12;
    settings.settings.stillOnReminderHours = 6;
    openPage();
    EXPECT_EQ(textOf(ids::kNudgeField), L"33");
    EXPECT_EQ(textOf(ids::kAutoOffField), L"45");
    EXPECT_EQ(textOf(ids::kBatteryPercentField), L"12");
    EXPECT_EQ(textOf(ids::kStillOnField), L"6");
    EXPECT_EQ(page->status(), "OFF");
    EXPECT_EQ(page->taskStatus(), "NO TASK RUNNING");
    EXPECT_EQ(page->powerLine(), "DESKTOP / NO BATTERY");  // what Wine reports
    EXPECT_EQ(powerButtonLabel(), L"TURN ON");
    EXPECT_TRUE(dialogs().empty());
}

// The nudge interval is held between 5 and 120 seconds: 3 becomes 5 and 500 becomes 120, while an
// empty field gives 20. For auto-off, 0 means none, so the status has no suffix. A number too long
// to hold also ends as 0, although the case before it used 45.
TEST_F(HomePageTest, PowerButtonSavesTheClampedFieldsThenSwitches) {
    const struct {
        const wchar_t* nudge;
        const wchar_t* autoOff;
        std::int64_t savedInterval;
        std::int64_t savedMinutes;
        const char* status;
    } cases[] = {
        {L"", L"", 20, 0, "ON - Awake 00:00:00"},
        {L"3", L"0", 5, 0, "ON - Awake 00:00:00"},
        {L"500", L"45", 120, 45, "ON - Awake 00:00:00 - auto-off 45m"},
        {L"30", L"99999999999999999999", 30, 0, "ON - Awake 00:00:00"},
    };
    openPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        type(ids::kNudgeField, c.nudge);
        type(ids::kAutoOffField, c.autoOff);
        const auto sessionsBefore = recordedSessions();
        click(ids::kPowerButton);
        EXPECT_TRUE(engine->isOn());
        EXPECT_EQ(page->status(), c.status);
        EXPECT_EQ(powerButtonLabel(), L"TURN OFF");
        EXPECT_EQ(engine->intervalSeconds(), c.savedInterval);
        EXPECT_NE(settingsFileText().find("\"interval_seconds\": " + std::to_string(c.savedInterval)),
                  std::string::npos);
        EXPECT_NE(settingsFileText().find("\"timed_minutes\": " + std::to_string(c.savedMinutes)),
                  std::string::npos);
        EXPECT_EQ(textOf(ids::kNudgeField), c.nudge) << "the field keeps what was typed";

        // 7 lies within the limits and is stored unchanged. It also means that the next case
        // starts from 7, so its interval has to come from its own input and not from the case
        // before.
        type(ids::kNudgeField, L"7");
        click(ids::kPowerButton);
        EXPECT_FALSE(engine->isOn());
        EXPECT_EQ(page->status(), "OFF");
        EXPECT_EQ(powerButtonLabel(), L"TURN ON");
        EXPECT_EQ(settings.settings.intervalSeconds, 7) << "TURN OFF saves the fields too";
        EXPECT_EQ(recordedSessions(), sessionsBefore + 1) << "the start was recorded";
    }
}

// The engine is never switched on here; the texts are emitted in its place, which shows that the
// button's label depends on the text alone.
TEST_F(HomePageTest, ButtonLookFollowsTheStatusText) {
    openPage();
    for (const char* status : {"ON - Awake 00:00:01", "OFF - timer ended", "OFF - battery low", "OFF"}) {
        SCOPED_TRACE(status);
        engine->statusChanged.emit(status);
        EXPECT_EQ(page->status(), status);
        // With a start position of 0, rfind matches only at the very beginning, so this asks
        // whether the text starts with "ON".
        EXPECT_EQ(powerButtonLabel(), std::string(status).rfind("ON", 0) == 0 ? L"TURN OFF" : L"TURN ON");
    }
}

TEST_F(HomePageTest, PageTimerFollowsARunningEngineAndLeavesAnEndedStatus) {
    openPage();
    engine->turnOn(0);  // the page learns of it through the engine's status line and ticks
    timers.advance(3s);
    EXPECT_EQ(page->status(), "ON - Awake 00:00:03");
    // The silent switch sends no status that would replace the line. A page that went on counting
    // would show 00:00:05 after the next two seconds.
    engine->turnOff({.silent = true});
    timers.advance(2s);
    EXPECT_EQ(page->status(), "ON - Awake 00:00:03") << "an off engine leaves the status alone";
}

// The engine counts on while the page is hidden: 3 s shown and 5 s hidden make the 8 s that appear
// after the rebuild.
TEST_F(HomePageTest, AHiddenPageStandsStillUntilItIsRebuiltForShowing) {
    openPage();
    engine->turnOn(0);
    timers.advance(3s);
    ShowWindow(host.get(), SW_HIDE);
    timers.advance(5s);
    EXPECT_EQ(page->status(), "ON - Awake 00:00:03") << "no work for what cannot be seen";

    page->rebuild();
    EXPECT_EQ(page->status(), "ON - Awake 00:00:08");
}

TEST_F(HomePageTest, HiddenWithNoCountdownThePageSleepsUntilItIsShownAgain) {
    openPage();
    // The baseline counts every running timer, the page's tick among them, so the checks below
    // look for a difference of exactly one.
    const std::size_t withTick = timers.activeTimers();
    ShowWindow(host.get(), SW_HIDE);
    timers.advance(1s);
    EXPECT_EQ(timers.activeTimers(), withTick - 1) << "nothing to count down, nothing to show";
    timers.advance(1min);
    EXPECT_EQ(timers.activeTimers(), withTick - 1);

    page->rebuild();  // as the shell does before the window appears
    ShowWindow(host.get(), SW_SHOW);
    EXPECT_EQ(timers.activeTimers(), withTick);
    engine->turnOn(0);
    timers.advance(2s);
    EXPECT_EQ(page->status(), "ON - Awake 00:00:02") << "the shown page ticks again";
}

// One click on the toggle also stores the two fields beside it. 80 is cut to 50, the upper limit
// for the threshold, and 3 hours are kept as typed.
TEST_F(HomePageTest, BatteryToggleSavesThresholdAndHoursAndEnablesBelowPercent) {
    openPage();
    EXPECT_FALSE(enabled(ids::kBatteryPercentField));
    type(ids::kBatteryPercentField, L"80");
    type(ids::kStillOnField, L"3");

    click(ids::kBatteryAutoOffToggle);
    EXPECT_TRUE(settings.settings.batteryAutoOffEnabled);
    EXPECT_TRUE(enabled(ids::kBatteryPercentField));
    const std::string saved = settingsFileText();
    EXPECT_NE(saved.find("\"battery_auto_off_enabled\": true"), std::string::npos);
    EXPECT_NE(saved.find("\"battery_threshold_percent\": 50"), std::string::npos);
    EXPECT_NE(saved.find("\"still_on_reminder_hours\": 3"), std::string::npos);

    type(ids::kBatteryPercentField, L"");
    click(ids::kBatteryAutoOffToggle);
    EXPECT_FALSE(enabled(ids::kBatteryPercentField));
    EXPECT_EQ(settings.settings.batteryThresholdPercent, 50) << "an empty field keeps the value";
}

// Closing the page stores the still-on hours, with 30 cut to 24, but not the auto-off minutes,
// which reach the file only through the power button.
TEST_F(HomePageTest, FieldsTypedButNeverSwitchedAreNotSavedExceptBelowAndStillOnOnClose) {
    openPage();
    type(ids::kAutoOffField, L"45");
    type(ids::kStillOnField, L"30");
    closePage();
    const std::string saved = settingsFileText();
    EXPECT_NE(saved.find("\"timed_minutes\": 0"), std::string::npos);
    EXPECT_NE(saved.find("\"still_on_reminder_hours\": 24"), std::string::npos);
}

TEST_F(HomePageTest, BatteryLowAndStillOnNoticesCarryTheSettings) {
    settings.settings.batteryAutoOffEnabled = true;
    settings.settings.batteryThresholdPercent = 20;
    settings.settings.stillOnReminderHours = 1;
    settings.settings.intervalSeconds = 120;
    openPage();

    engine->turnOn(0);
    timers.advance(1h);
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogText(dialogs()[0]), L"Still on? Lumivo has been active for 1h.");

    // Exactly at the threshold: 20% with a limit of 20 already turns the engine off. The two
    // minutes that follow cover one full interval of 120 s.
    awake.power = PowerInfo{20, false, "Battery 20%"};
    timers.advance(2min);
    ASSERT_EQ(dialogs().size(), 2u) << "a second notice opens on top";
    EXPECT_EQ(dialogText(dialogs()[1]), L"Battery below 20%. Lumivo turned off.");
    EXPECT_EQ(page->status(), "OFF - battery low");
    // The page's ticks must not write over the reason why the engine stopped.
    timers.advance(5s);
    EXPECT_EQ(page->status(), "OFF - battery low");

    clickDialogAction(dialogs()[1], 1);
    EXPECT_EQ(dialogs().size(), 1u) << "OK closes the topmost notice";
}

TEST_F(HomePageTest, OnboardingShowsOnceAndIsSavedOnlyAfterGotIt) {
    settings.settings.onboardingSeen = false;
    // Puts the false value into the file, so that the later check can tell that opening the links
    // did not change it.
    settings.save();
    openPage();
    ASSERT_EQ(dialogs().size(), 1u);
    HWND onboarding = dialogs()[0];
    clickDialogAction(onboarding, 1);  // Privacy
    clickDialogAction(onboarding, 2);  // Terms
    EXPECT_EQ(openedUrls, (std::vector<std::string>{privacyPageUrl(), termsPageUrl()}));
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_NE(settingsFileText().find("\"onboarding_seen\": false"), std::string::npos);

    clickDialogAction(onboarding, 3);  // GOT IT
    EXPECT_TRUE(dialogs().empty());
    EXPECT_NE(settingsFileText().find("\"onboarding_seen\": true"), std::string::npos);

    closePage();
    openPage();
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(HomePageTest, FooterQuitsAndOpensTheLegalPages) {
    openPage();
    click(ids::kPrivacyButton);
    click(ids::kTermsButton);
    // The whole list is compared, so an extra address or another order fails as well.
    EXPECT_EQ(openedUrls, (std::vector<std::string>{std::string(kSiteUrl) + "/lumivo/privacy",
                                                    std::string(kSiteUrl) + "/lumivo/terms"}));
    click(ids::kQuitButton);
    EXPECT_EQ(quitRequests, 1);
}

}  // namespace
}  // namespace lumivo::testing
