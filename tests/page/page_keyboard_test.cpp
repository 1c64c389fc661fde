// The page driven from the keyboard alone, through the dialog manager as the program's message
// loop runs it: Tab order, Space and Enter, the first focus, and focus given back by dialogs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "keyboard_driven.h"
#include "page_fixture.h"
#include "ui/home_page_ids.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
namespace ids = page_ids;

using PageKeyboardTest = KeyboardDriven<PageFixture>;

// Reading order: the power button, the controls panel row by row, the task timer panel, the
// footer. Below % is disabled while battery auto-off is off; CLEAR without a chosen sound;
// UPDATE is hidden until an update is found.
struct TabOrderCase {
    // Becomes the suffix of the generated test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    bool batteryAutoOff;
    std::vector<int> order;
};

// Both orders share the same head of 5 controls and tail of 12. The percent field goes between
// them when battery auto-off is on, which gives 17 stops without it and 18 with it.
std::vector<TabOrderCase> tabOrderCases() {
    const std::vector<int> head{ids::kPowerButton, ids::kNudgeField, ids::kAutoOffField,
                                ids::kStartWithWindowsToggle, ids::kBatteryAutoOffToggle};
    const std::vector<int> tail{
        ids::kStillOnField,    ids::kTaskMinutesField, ids::kTimerSoundToggle, ids::kMusicButton,
        ids::kTestSoundButton, ids::kStartTaskButton,  ids::kStopTaskButton,   ids::kQuitButton,
        ids::kOptionsButton,   ids::kHistoryButton,    ids::kPrivacyButton,    ids::kTermsButton};
    std::vector<int> withBelow = head;
    withBelow.push_back(ids::kBatteryPercentField);
    withBelow.insert(withBelow.end(), tail.begin(), tail.end());
    std::vector<int> withoutBelow = head;
    withoutBelow.insert(withoutBelow.end(), tail.begin(), tail.end());
    return {{"BelowPercentDisabled", false, withoutBelow},
            {"BelowPercentEnabled", true, withBelow}};
}

class PageTabOrderTest : public PageKeyboardTest,
                         public ::testing::WithParamInterface<TabOrderCase> {};

TEST_P(PageTabOrderTest, TabAndShiftTabWalkEveryEnabledControlInReadingOrderAndWrap) {
    // Saved before the page is opened, because the page decides from the settings whether the
    // percent field is enabled.
    settings.settings.batteryAutoOffEnabled = GetParam().batteryAutoOff;
    settings.save();
    openFocusedPage();
    const std::vector<int>& order = GetParam().order;
    ASSERT_EQ(focusedId(), order.front()) << "the walk starts at the power button";
    // These two are not in the expected order, so the walk only makes sense while each is disabled
    // or hidden.
    for (const int id : {ids::kClearSoundButton, ids::kUpdateButton}) {
        ASSERT_TRUE(!IsWindowEnabled(control(id)) || !IsWindowVisible(control(id)))
            << "control " << id << " must be out of reach for this walk";
    }

    // The focus already sits on the first control, so the first Tab lands on the second. With 17
    // controls, 17 presses visit controls 2 to 17 and end on the power button again.
    std::vector<int> forwards(order.begin() + 1, order.end());
    forwards.push_back(order.front());  // wraps around
    EXPECT_EQ(walk(static_cast<int>(order.size()), false), forwards);

    // The forward walk ended on the power button, so the first Shift+Tab wraps to the last control
    // and the final one returns to the start: the order exactly reversed.
    std::vector<int> backwards(order.rbegin(), order.rend());
    EXPECT_EQ(walk(static_cast<int>(order.size()), true), backwards) << "Shift+Tab, from the end";
}

INSTANTIATE_TEST_SUITE_P(Cases, PageTabOrderTest, ::testing::ValuesIn(tabOrderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageKeyboardTest, SpaceTogglesASwitchAndPressesAButtonEnterPressesAButton) {
    openFocusedPage();
    struct KeyCase {
        const char* what;
        int control;
        UINT key;
        bool turnsOn;  // the power button's effect: the engine on afterwards
    };
    // The rows depend on each other: the engine starts off and each press flips it, so the
    // expected states alternate. Moving or removing a row breaks the ones after it.
    const KeyCase cases[] = {
        {"Enter on TURN ON", ids::kPowerButton, VK_RETURN, true},
        {"Enter on TURN OFF", ids::kPowerButton, VK_RETURN, false},
        {"Space on TURN ON", ids::kPowerButton, VK_SPACE, true},
        {"Space on TURN OFF", ids::kPowerButton, VK_SPACE, false},
    };
    for (const KeyCase& c : cases) {
        SetFocus(control(c.control));
        // The test moved the focus itself instead of with a key, so the driver's record of the
        // last focus is brought up to date by hand.
        _lastFocus = GetFocus();
        press(c.key);
        EXPECT_EQ(engine->isOn(), c.turnsOn) << c.what;
    }

    SetFocus(control(ids::kBatteryAutoOffToggle));
    _lastFocus = GetFocus();
    // Remembered instead of assumed, so the check holds whichever way the setting starts out.
    const bool before = settings.settings.batteryAutoOffEnabled;
    press(VK_SPACE);
    EXPECT_NE(settings.settings.batteryAutoOffEnabled, before) << "Space on a switch";
    EXPECT_EQ(enabled(ids::kBatteryPercentField), !before) << "the page is rebuilt";
    press(VK_SPACE);
    EXPECT_EQ(settings.settings.batteryAutoOffEnabled, before) << "and back";

    SetFocus(control(ids::kPrivacyButton));
    _lastFocus = GetFocus();
    press(VK_SPACE);
    press(VK_RETURN);
    EXPECT_EQ(openedUrls.size(), 2u) << "Space and Enter each press a footer button once";
}

TEST_F(PageKeyboardTest, EnterInAFieldKeepsTheTypedValueForTheNextTurnOn) {
    openFocusedPage();
    press(VK_TAB);
    ASSERT_EQ(focusedId(), ids::kNudgeField);
    type(ids::kNudgeField, L"45");
    // Taken after typing and before Enter, so a difference later can only come from the key press.
    const std::string onDisk = settingsFileText();

    press(VK_RETURN);

    EXPECT_EQ(focusedId(), ids::kNudgeField) << "Enter stays in the field";
    EXPECT_EQ(textOf(ids::kNudgeField), L"45");
    EXPECT_FALSE(engine->isOn()) << "no default button fires";
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(settingsFileText(), onDisk) << "like leaving the field, Enter saves nothing";

    // Shift+Tab steps back from the nudge field to the power button. Only turning on moves the 45
    // from the field into the settings.
    press(VK_TAB, true);
    ASSERT_EQ(focusedId(), ids::kPowerButton);
    press(VK_RETURN);
    EXPECT_TRUE(engine->isOn());
    EXPECT_EQ(settings.settings.intervalSeconds, 45) << "TURN ON takes the field's value";
}

TEST_F(PageKeyboardTest, FocusCuesShowOnlyOnceTheKeyboardIsUsed) {
    openFocusedPage();
    EXPECT_FALSE(showsFocusCues(ids::kPowerButton)) << "hidden for the mouse";
    // This one Tab leaves the focus on the nudge field. The controls checked next do not have the
    // focus, so the cues must have been switched on for the whole page.
    press(VK_TAB);
    for (const int id : {ids::kPowerButton, ids::kBatteryAutoOffToggle, ids::kQuitButton}) {
        EXPECT_TRUE(showsFocusCues(id)) << "control " << id;
    }
}

TEST_F(PageKeyboardTest, TheFocusGoesToThePowerButtonWhenThePageIsFocused) {
    openPage();
    // The focus is first parked on the host, so that focusing the page is a real change which the
    // page has to pass on to a control.
    SetFocus(host.get());
    SetFocus(page->window());
    EXPECT_EQ(focusedId(), ids::kPowerButton);
}

TEST_F(PageKeyboardTest, ADialogKeepsTheKeyboardAndGivesTheFocusBackWhenItCloses) {
    settings.settings.batteryAutoOffEnabled = true;
    settings.settings.batteryThresholdPercent = 20;
    settings.settings.intervalSeconds = 5;  // the engine looks at the battery at every nudge
    settings.save();
    // The charge equals the threshold, 20 against 20, so the test also pins down that reaching the
    // limit is enough.
    awake.power = PowerInfo{20, false, "Battery 20%"};
    openFocusedPage();
    press(VK_TAB);
    press(VK_TAB);
    ASSERT_EQ(focusedId(), ids::kAutoOffField);

    engine->turnOn(0);
    // Ten seconds cover two nudge intervals of 5 seconds, so a battery check falls within them.
    timers.advance(10s);  // the battery-low notice
    // GetFocus returns null when no window of this thread has the focus, for instance while
    // another program is in front. The last known window is kept then.
    if (GetFocus()) _lastFocus = GetFocus();
    ASSERT_EQ(dialogs().size(), 1u);
    const HWND notice = dialogs()[0];
    EXPECT_TRUE(IsChild(notice, GetFocus())) << "the notice takes the keyboard";
    for (const bool backwards : {false, true}) {
        press(VK_TAB, backwards);
        EXPECT_TRUE(IsChild(notice, GetFocus())) << "Tab stays in the notice";
    }

    // The first notice is left open on purpose. dialogs() lists the bottom one first, so the new
    // notice is at index 1 and the old one stays at index 0.
    engine->turnOn(0);
    timers.advance(10s);  // a second notice on top
    if (GetFocus()) _lastFocus = GetFocus();
    ASSERT_EQ(dialogs().size(), 2u);
    EXPECT_TRUE(IsChild(dialogs()[1], GetFocus()));
    press(VK_ESCAPE);  // a notice is dismissible
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(IsChild(notice, GetFocus())) << "back to the notice beneath";
    press(VK_RETURN);  // OK
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(focusedId(), ids::kAutoOffField) << "back to the field that had it";
}

}  // namespace
}  // namespace lumivo::testing
