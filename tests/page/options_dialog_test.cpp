// The Options dialog over the real page: opened from the footer, used from the keyboard alone
// through the dialog manager, read by a screen reader, and over a data folder that cannot take
// the settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_folder_fixture.h"
#include "keyboard_driven.h"
#include "support/accessible_reading.h"
#include "ui/home_page_ids.h"
#include "ui/home_page_layout.h"
#include "ui/options/options_ids.h"
#include "win32/message_pump.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

namespace ids = options_ids;
namespace page = page_ids;

// The radio buttons of the "while locked" group only, so that checkedChoice and tabStopChoice
// judge that group by itself. The choices for the closing lid are a group of their own, with a
// checked button and a tab stop of their own.
constexpr int kChoices[] = {ids::kKeepAwakeChoice, ids::kPauseChoice, ids::kTurnOffChoice};

// Base decides which data folder lies under the page: DataFolderTest gives an ordinary one,
// FullDiskTest one that a test can fill. The members of KeyboardDriven<Base> depend on the
// template parameter, hence the this-> before each of them.
template <class Base>
class OptionsFixture : public KeyboardDriven<Base> {
protected:
    // _com is a member, so it is constructed before SetUp runs and destroyed only after TearDown:
    // the accessibility calls have COM for the whole test. A failed assertion here returns before
    // any page is set up.
    void SetUp() override {
        ASSERT_TRUE(_com.entered());
        KeyboardDriven<Base>::SetUp();
    }

    // The page with the keyboard on OPTIONS, as a user leaves it after tabbing there.
    void openPageAtOptionsButton() {
        // The order matters: openFocusedPage puts the keyboard on the page's first control, and
        // focus then moves it to OPTIONS and remembers that button, so that keepTheKeyboard
        // returns there if another window takes the focus.
        this->openFocusedPage();
        this->focus(this->control(page::kOptionsButton));
    }
    void openOptions() {
        openPageAtOptionsButton();
        // press posts the key and then drains the message queue, so the dialog can be looked for
        // right after it. A failed ASSERT_TRUE leaves only this helper, not the test that called
        // it.
        this->press(VK_RETURN);
        ASSERT_TRUE(optionsShown());
    }

    bool optionsShown() const {
        // Exactly one dialog may be open: a notice on top of the options makes this false, just as
        // no dialog at all does.
        const std::vector<HWND> open = this->dialogs();
        return open.size() == 1 && this->dialogText(open[0]) == L"Options";
    }
    HWND option(int id) const { return this->dialogControl(id); }

    // The choice a screen reader hears as checked, and the one Tab enters the group at; 0 when
    // not exactly one.
    int checkedChoice() const {
        int checked = 0;
        for (const int id : kChoices) {
            if (!readsChecked(option(id))) continue;
            // A second checked button gives 0, the same answer as none. With both "pause" and
            // "turn off" checked, the loop notes the first and returns 0 at the second, so a
            // comparison with a real id fails either way.
            if (checked != 0) return 0;
            checked = id;
        }
        return checked;
    }
    int tabStopChoice() const {
        int stop = 0;
        for (const int id : kChoices) {
            // Tab enters a radio group at the button with WS_TABSTOP, so the style has to move
            // along with the choice. It is read from the live window each time; as above, two tab
            // stops count as 0.
            if ((GetWindowLongW(option(id), GWL_STYLE) & WS_TABSTOP) == 0) continue;
            if (stop != 0) return 0;
            stop = id;
        }
        return stop;
    }

private:
    ComApartment _com;
};

using OptionsTest = OptionsFixture<DataFolderTest>;

struct Opener {
    const char* name;
    UINT key;  // 0: a click
};

class OptionsOpenerTest : public OptionsTest, public ::testing::WithParamInterface<Opener> {};

TEST_P(OptionsOpenerTest, OpensOnTheChosenChoiceAndEscapeGivesTheFocusBack) {
    openPageAtOptionsButton();
    if (GetParam().key) {
        press(GetParam().key);
    } else {
        click(page::kOptionsButton);
    }

    ASSERT_TRUE(optionsShown());
    // No test code has changed the settings here, so the stored choice is the default, keep awake.
    EXPECT_EQ(focusedId(), ids::kKeepAwakeChoice) << "the keyboard starts at the stored choice";
    press(VK_ESCAPE);
    EXPECT_TRUE(dialogs().empty());
    // This holds for the click as well, because openPageAtOptionsButton gave OPTIONS the focus
    // before the dialog opened.
    EXPECT_EQ(focusedId(), page::kOptionsButton);
}

INSTANTIATE_TEST_SUITE_P(Footer, OptionsOpenerTest,
                         ::testing::Values(Opener{"Click", 0}, Opener{"Enter", VK_RETURN},
                                           Opener{"Space", VK_SPACE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsTest, OnAModernStandbyPcTheDialogSaysWhatASessionCanHold) {
    // Both values run, so the text must be missing on an ordinary PC as well as present on a
    // Modern Standby one. Dropping the page ends each round: openOptions opens a new one and
    // accepts only a single open dialog.
    for (const bool modern : {false, true}) {
        SCOPED_TRACE(modern);
        modernStandby = modern;
        openOptions();
        const std::wstring description = read(dialogs()[0]).description;
        EXPECT_EQ(description.find(L"Modern Standby") != std::wstring::npos, modern) << description;
        page.reset();
    }
}

TEST_F(OptionsTest, OpeningAgainWhileOpenAddsNoSecondDialog) {
    openOptions();
    // Asked of the page directly, since the keyboard is inside the dialog by now and can't press
    // the footer's button again.
    page->openOptions();
    EXPECT_EQ(dialogs().size(), 1u);
}

TEST_F(OptionsTest, TabStaysInsideTheDialogAndEntersTheChoicesAtTheChosenOne) {
    // "pause" is the middle choice, so a dialog that merely started at its first control would
    // fail here. It is saved before the dialog opens.
    settings.settings.lockBehavior = "pause";
    settings.save();
    openOptions();
    ASSERT_EQ(focusedId(), ids::kPauseChoice);

    // A radio group is one stop however many buttons it has, so the lid choices appear once, at
    // their checked button. The tenth Tab wraps from CLOSE back to the chosen "pause", which is
    // also where the backward walk starts.
    const std::vector<int> forwards{
        ids::kLidWindowsChoice,      ids::kNudgeOnlyWhenIdleToggle, ids::kStartHiddenToggle,
        ids::kHiddenRemindersToggle, ids::kKeepDisplayOnToggle,     ids::kChangeNoticeToggle,
        ids::kRulesAction,           ids::kLanguageAction,          ids::kCloseAction,
        ids::kPauseChoice};
    EXPECT_EQ(walk(10, false), forwards);
    const std::vector<int> backwards{
        ids::kCloseAction,           ids::kLanguageAction,          ids::kRulesAction,
        ids::kChangeNoticeToggle,    ids::kKeepDisplayOnToggle,     ids::kHiddenRemindersToggle,
        ids::kStartHiddenToggle,     ids::kNudgeOnlyWhenIdleToggle, ids::kLidWindowsChoice,
        ids::kPauseChoice};
    EXPECT_EQ(walk(10, true), backwards);

    // Nine steps from "pause" end at CLOSE, the ninth entry of the forward walk.
    walk(9, false);
    ASSERT_EQ(focusedId(), ids::kCloseAction);
    press(VK_RETURN);
    EXPECT_TRUE(dialogs().empty()) << "CLOSE closes";
    EXPECT_EQ(focusedId(), page::kOptionsButton);
}

TEST_F(OptionsTest, ArrowKeysAndSpaceChooseWhileLockedAndEachChoiceIsSavedAtOnce) {
    openOptions();
    ASSERT_EQ(checkedChoice(), ids::kKeepAwakeChoice);
    // Each row starts from the state the row before it left: the third Down wraps from "end" to
    // "keep_awake", and the Up after it wraps back to "end". The rows can't be reordered on their
    // own.
    const struct {
        UINT key;
        int chosen;
        const char* stored;
    } steps[] = {
        {VK_DOWN, ids::kPauseChoice, "pause"},
        {VK_DOWN, ids::kTurnOffChoice, "end"},
        {VK_DOWN, ids::kKeepAwakeChoice, "keep_awake"},  // wraps at the end
        {VK_UP, ids::kTurnOffChoice, "end"},             // and at the start
        {VK_LEFT, ids::kPauseChoice, "pause"},
        {VK_RIGHT, ids::kTurnOffChoice, "end"},
        {VK_SPACE, ids::kTurnOffChoice, "end"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.stored);
        press(step.key);
        EXPECT_EQ(focusedId(), step.chosen);
        EXPECT_EQ(checkedChoice(), step.chosen);
        EXPECT_EQ(tabStopChoice(), step.chosen);
        // Read from the file again after each key, so a choice changed only in memory fails.
        EXPECT_EQ(settingsOnDisk().lockBehavior, step.stored);
    }

    // Space on a choice that is not the stored one, as after a click that moved only the focus.
    focus(option(ids::kKeepAwakeChoice));
    press(VK_SPACE);
    EXPECT_EQ(checkedChoice(), ids::kKeepAwakeChoice);
    EXPECT_EQ(settingsOnDisk().lockBehavior, "keep_awake");
    EXPECT_TRUE(unhandledErrors.empty());
}

TEST_F(OptionsTest, ClickingAChoiceChoosesIt) {
    openOptions();
    click(option(ids::kTurnOffChoice));
    EXPECT_EQ(checkedChoice(), ids::kTurnOffChoice);
    EXPECT_EQ(settingsOnDisk().lockBehavior, "end");
}

TEST_F(OptionsTest, SpaceFlipsEachSwitchAndSavesIt) {
    openOptions();
    // The member pointer lets one loop read the same field in the file and in memory.
    const struct {
        int id;
        bool AppSettings::*field;
    } switches[] = {{ids::kNudgeOnlyWhenIdleToggle, &AppSettings::nudgeOnlyWhenIdle},
                    {ids::kStartHiddenToggle, &AppSettings::startHidden},
                    {ids::kHiddenRemindersToggle, &AppSettings::hiddenReminders},
                    {ids::kKeepDisplayOnToggle, &AppSettings::keepDisplayOn},
                    {ids::kChangeNoticeToggle, &AppSettings::showChangeNotice}};
    for (const auto& item : switches) {
        SCOPED_TRACE(item.id);
        focus(option(item.id));
        const bool initially = settings.settings.*item.field;
        // Two presses per switch: one that starts on must read off, then on again. Each switch
        // thus ends where it began.
        for (const bool on : {!initially, initially}) {
            press(VK_SPACE);
            EXPECT_EQ(settingsOnDisk().*item.field, on);
            EXPECT_EQ(settings.settings.*item.field, on);
            EXPECT_EQ(readsChecked(option(item.id)), on);
        }
    }
    EXPECT_EQ(settingsOnDisk(), settings.settings) << "nothing else changed";
}

TEST_F(OptionsTest, ScreenReadersHearEveryControlOfTheDialog) {
    // Set by hand because its row below expects a checked box; the other rows rely on default
    // settings.
    settings.settings.nudgeOnlyWhenIdle = true;
    settings.save();
    openOptions();
    const Reading dialog = read(dialogs()[0]);
    EXPECT_EQ(dialog.role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(dialog.name, L"Options");
    EXPECT_EQ(dialog.description, L"Changes are saved as you make them.");

    // Two buttons are both named "Turn off"; only the description, which carries the group's
    // heading, tells them apart. A checked check box offers "Uncheck", while a radio button offers
    // "Check" even when checked, as it is cleared only by choosing another.
    const struct {
        int id;
        const wchar_t* name;
        LONG role;
        const wchar_t* description;
        bool checked;
        const wchar_t* defaultAction;
    } controls[] = {
        {ids::kKeepAwakeChoice, L"Keep awake", ROLE_SYSTEM_RADIOBUTTON, L"While locked", true,
         L"Check"},
        {ids::kPauseChoice, L"Pause until unlocked", ROLE_SYSTEM_RADIOBUTTON, L"While locked",
         false, L"Check"},
        {ids::kTurnOffChoice, L"Turn off", ROLE_SYSTEM_RADIOBUTTON, L"While locked", false,
         L"Check"},
        {ids::kLidWindowsChoice, L"Do what Windows does", ROLE_SYSTEM_RADIOBUTTON,
         L"When the lid closes", true, L"Check"},
        {ids::kLidEndChoice, L"Turn off", ROLE_SYSTEM_RADIOBUTTON, L"When the lid closes", false,
         L"Check"},
        {ids::kLidKeepRunningChoice, L"Keep running on AC power", ROLE_SYSTEM_RADIOBUTTON,
         L"When the lid closes", false, L"Check"},
        {ids::kNudgeOnlyWhenIdleToggle, L"Nudge only when idle", ROLE_SYSTEM_CHECKBUTTON, L"", true,
         L"Uncheck"},
        {ids::kStartHiddenToggle, L"Start hidden when Windows starts", ROLE_SYSTEM_CHECKBUTTON, L"",
         false, L"Check"},
        {ids::kHiddenRemindersToggle, L"Show reminders when the window is hidden",
         ROLE_SYSTEM_CHECKBUTTON, L"", true, L"Uncheck"},
        {ids::kKeepDisplayOnToggle, L"Keep the display on", ROLE_SYSTEM_CHECKBUTTON,
         L"Off: the display may sleep", true, L"Uncheck"},
        {ids::kChangeNoticeToggle, L"Show a notice when the state changes",
         ROLE_SYSTEM_CHECKBUTTON, L"", true, L"Uncheck"},
        {ids::kRulesAction, L"RULES", ROLE_SYSTEM_PUSHBUTTON, L"", false, L"Press"},
        {ids::kLanguageAction, L"LANGUAGE", ROLE_SYSTEM_PUSHBUTTON, L"", false, L"Press"},
        {ids::kCloseAction, L"CLOSE", ROLE_SYSTEM_PUSHBUTTON, L"", false, L"Press"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(win32::narrow(c.name));
        const Reading reading = read(option(c.id));
        EXPECT_EQ(reading.name, c.name);
        EXPECT_EQ(reading.role, c.role);
        EXPECT_EQ(reading.description, c.description);
        EXPECT_EQ((reading.state & STATE_SYSTEM_CHECKED) != 0, c.checked);
        EXPECT_EQ(reading.defaultAction, c.defaultAction);
    }

    const AccessiblePtr pause = accessibleOf(option(ids::kPauseChoice));
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->accDoDefaultAction(self()), S_OK);
    // The choice may arrive as a window message after the call returns, so the test pumps messages
    // until the setting changes.
    ASSERT_TRUE(
        win32::testing::pumpUntil([&] { return settings.settings.lockBehavior == "pause"; }));
    EXPECT_EQ(checkedChoice(), ids::kPauseChoice) << "the reader's choice is the only one checked";
}

TEST_F(OptionsTest, TheFooterKeepsEveryButtonOnThePageSideBySide) {
    openPage();
    // The ids are listed from left to right. Each button must start at or after the right edge of
    // the one before; the empty first rectangle only asks the first button not to start left of
    // the page.
    RECT previous{};
    for (const int id : {page::kQuitButton, page::kOptionsButton, page::kHistoryButton,
                         page::kPrivacyButton, page::kTermsButton, page::kUpdateButton}) {
        SCOPED_TRACE(id);
        RECT bounds{};
        GetWindowRect(control(id), &bounds);
        // From screen to page coordinates; a RECT is passed as its two corner points.
        MapWindowPoints(nullptr, page->window(), reinterpret_cast<POINT*>(&bounds), 2);
        EXPECT_GE(bounds.left, previous.right) << "no overlap";
        EXPECT_LE(bounds.right, page_layout::kRight) << "inside the card at 96 DPI";
        previous = bounds;
    }
}

// Over a data folder that cannot take the settings file: each change is refused as a whole.
struct RefusedChange {
    // Becomes part of the test's name, so it must be unique and hold no spaces.
    const char* name;
    int control;
    UINT key;
};

// Skipped where no tiny file system is available, as FullDiskTest decides in SetUp.
class OptionsSaveFailureTest : public OptionsFixture<FullDiskTest>,
                               public ::testing::WithParamInterface<RefusedChange> {};

TEST_P(OptionsSaveFailureTest, ShowsTheNoticeAndKeepsShowingWhatIsStored) {
    openOptions();
    const HWND options = dialogs()[0];
    focus(option(GetParam().control));
    const AppSettings before = settings.settings;
    const std::string fileBefore = readBytes(settingsFile());
    const std::vector<bool> shownBefore{readsChecked(option(ids::kKeepAwakeChoice)),
                                        readsChecked(option(ids::kNudgeOnlyWhenIdleToggle)),
                                        readsChecked(option(ids::kStartHiddenToggle))};
    // Filled only after the dialog is open and the state before is recorded. The disk stays full
    // until the test body ends, so the notice is also shown and dismissed on a full disk.
    const FullDisk full(tinyDisk);
    // The test saves the unchanged settings itself to learn the exact error text the notice must
    // show. If that save succeeds, the placeholder stays and the comparison with the notice fails.
    std::string error = "(the save did not fail)";
    try {
        settings.save();
    } catch (const std::exception& failure) {
        error = failure.what();
    }

    press(GetParam().key);

    ASSERT_EQ(dialogs().size(), 2u) << "the failure is not invisible";
    EXPECT_EQ(dialogText(dialogs()[1]), L"Could not save settings: " + win32::widen(error));
    EXPECT_EQ(settings.settings, before) << "memory keeps what the file holds";
    EXPECT_EQ(readBytes(settingsFile()), fileBefore);
    // Read through the handle kept from before, because the notice is now a second open dialog.
    const std::vector<bool> shownAfter{
        readsChecked(GetDlgItem(options, ids::kKeepAwakeChoice)),
        readsChecked(GetDlgItem(options, ids::kNudgeOnlyWhenIdleToggle)),
        readsChecked(GetDlgItem(options, ids::kStartHiddenToggle))};
    EXPECT_EQ(shownAfter, shownBefore) << "the dialog shows what is stored";
    EXPECT_TRUE(unhandledErrors.empty());

    press(VK_RETURN);  // OK
    ASSERT_EQ(dialogs().size(), 1u);
    // Any control of the dialog will do; the test doesn't fix which one gets the focus.
    EXPECT_TRUE(IsChild(options, GetFocus())) << "the keyboard is back in the options";
}

// Each key would change its control if the save worked: Down moves on from "keep awake", Space
// flips a switch. The three controls are those whose checked state is compared before and after.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsSaveFailureTest,
    ::testing::Values(RefusedChange{"WhileLocked", ids::kKeepAwakeChoice, VK_DOWN},
                      RefusedChange{"NudgeOnlyWhenIdle", ids::kNudgeOnlyWhenIdleToggle, VK_SPACE},
                      RefusedChange{"StartHidden", ids::kStartHiddenToggle, VK_SPACE}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumivo::testing
