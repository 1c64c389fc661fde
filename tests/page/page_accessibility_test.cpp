// What a screen reader learns from the real page: each control's accessible object, asked in
// the process the way a reader asks (through WM_GETOBJECT), and the events it is told about.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "page_fixture.h"
#include "support/accessible_reading.h"
#include "ui/accessibility/accessible_object.h"
#include "ui/home_page_ids.h"
#include "win32/message_pump.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

namespace ids = page_ids;

// The lines of text of the page itself (not of a view inside it), in reading order.
std::vector<HWND> pageLines(HWND page) {
    std::vector<HWND> found;
    // GW_CHILD starts at the top of the z-order and GW_HWNDNEXT goes down it, so the result
    // follows z-order. The walk sees direct children only: labels nested in another child window
    // are not found, which keeps the indices below stable.
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // GetClassNameW cuts a longer name to 31 characters and a terminator. The name looked for
        // has 15, so a cut name can't be mistaken for it.
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        if (wcscmp(className, L"LumivoTextLabel") == 0) found.push_back(child);
    }
    return found;
}

// The edit a number field types into: what a reader lands on.
HWND editIn(HWND field) { return FindWindowExW(field, nullptr, L"Edit", nullptr); }

// The tests read accessible objects through COM, so this fixture adds an apartment to the page
// fixture and refuses to run a test without one.
class PageAccessibilityTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to ask
        // for accessible objects without COM.
        ASSERT_TRUE(com.entered());
    }

    // The page's texts a reader finds among its windows, in the order it meets them: the power
    // line, the status line, the task line.
    std::vector<HWND> staticTexts() const { return pageLines(page->window()); }
    // Looked up anew at each call. With fewer than two labels, at() throws, which fails the test
    // instead of reading past the end.
    HWND statusText() const { return staticTexts().at(1); }

    // Built before SetUp and destroyed after the test body has returned, so the accessible
    // pointers a test holds as locals are released while the apartment still exists.
    ComApartment com;
};

TEST_F(PageAccessibilityTest, EveryControlOfThePageTellsItsNameRoleStateAndAction) {
    constexpr LONG kButton = ROLE_SYSTEM_PUSHBUTTON;
    constexpr LONG kSwitch = ROLE_SYSTEM_CHECKBUTTON;
    constexpr LONG kText = ROLE_SYSTEM_TEXT;
    // One row per control, with the answers expected under the settings chosen below the table. A
    // switch's default action names what pressing it would do, so a checked one says Uncheck and
    // an unchecked one Check.
    const struct {
        int id;
        const wchar_t* name;
        LONG role;
        bool checked;
        bool unavailable;
        const wchar_t* defaultAction;
    } controls[] = {
        {ids::kPowerButton, L"TURN ON", kButton, false, false, L"Press"},
        {ids::kNudgeField, L"Nudge (sec)", kText, false, false, L""},
        {ids::kAutoOffField, L"Auto-off (min)", kText, false, false, L""},
        {ids::kStartWithWindowsToggle, L"Start with Windows", kSwitch, false, false, L"Check"},
        {ids::kBatteryAutoOffToggle, L"Battery auto-off", kSwitch, false, false, L"Check"},
        {ids::kBatteryPercentField, L"Below %", kText, false, true, L""},
        {ids::kStillOnField, L"Still-on (h)", kText, false, false, L""},
        {ids::kTaskMinutesField, L"Minutes", kText, false, false, L""},
        {ids::kTimerSoundToggle, L"Timer sound", kSwitch, true, false, L"Uncheck"},
        {ids::kMusicButton, L"MUSIC", kButton, false, false, L"Press"},
        {ids::kClearSoundButton, L"CLEAR", kButton, false, true, L"Press"},
        {ids::kTestSoundButton, L"TEST", kButton, false, false, L"Press"},
        {ids::kStartTaskButton, L"START TASK", kButton, false, false, L"Press"},
        {ids::kStopTaskButton, L"STOP", kButton, false, false, L"Press"},
        {ids::kQuitButton, L"QUIT", kButton, false, false, L"Press"},
        {ids::kOptionsButton, L"OPTIONS", kButton, false, false, L"Press"},
        {ids::kPrivacyButton, L"Privacy", kButton, false, false, L"Press"},
        {ids::kTermsButton, L"Terms", kButton, false, false, L"Press"},
        {ids::kUpdateButton, L"UPDATE", kButton, false, false, L"Press"},
    };
    // Set before the page opens, because the table depends on them. With battery auto-off false,
    // for example, its switch offers Check and the Below % field is unavailable; with sound on,
    // Timer sound is checked and offers Uncheck.
    settings.settings.startWithWindows = false;
    settings.settings.batteryAutoOffEnabled = false;
    settings.settings.soundEnabled = true;
    settings.settings.intervalSeconds = 33;
    openPage();
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        HWND window = control(c.id);
        ASSERT_NE(window, nullptr);
        // For a number field the id belongs to the outer window, while the name, role and state
        // are expected on the EDIT inside it. Buttons and switches are read directly.
        if (c.role == kText) window = editIn(window);
        const Reading reading = read(window);
        EXPECT_EQ(reading.name, c.name);
        EXPECT_EQ(reading.role, c.role);
        // The state is a set of bits, so each one is masked and compared with zero to give a bool
        // that can be matched with the table.
        EXPECT_EQ((reading.state & STATE_SYSTEM_CHECKED) != 0, c.checked);
        EXPECT_EQ((reading.state & STATE_SYSTEM_UNAVAILABLE) != 0, c.unavailable);
        EXPECT_EQ(reading.defaultAction, c.defaultAction);
        // Hidden only while no update is known.
        EXPECT_EQ((reading.state & STATE_SYSTEM_INVISIBLE) != 0, c.id == ids::kUpdateButton);
    }
    EXPECT_EQ(read(editIn(control(ids::kNudgeField))).value, L"33");
}

TEST_F(PageAccessibilityTest, ThePowerStatusAndTaskLinesAreReadAsTheyAreShown) {
    openPage();
    const std::vector<HWND> texts = staticTexts();
    // Fatal, because the loop uses the same index for the windows and for the three expected
    // strings.
    ASSERT_EQ(texts.size(), 3u);
    // Must be in the order in which staticTexts() returns the labels: power, status, task.
    const std::string shown[] = {page->powerLine(), page->status(), page->taskStatus()};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(shown[i]);
        const Reading reading = read(texts[i]);
        EXPECT_EQ(reading.role, ROLE_SYSTEM_STATICTEXT);
        EXPECT_EQ(reading.name, win32::widen(shown[i]));
        EXPECT_NE(reading.state & STATE_SYSTEM_READONLY, 0);
        EXPECT_EQ(reading.state & STATE_SYSTEM_INVISIBLE, 0);
        EXPECT_EQ(reading.defaultAction, L"");
    }
    // The loop only shows that the reader's text agrees with the page's own strings. These
    // literals also pin what the strings say on a freshly opened page.
    EXPECT_EQ(read(texts[1]).name, L"OFF");
    EXPECT_EQ(read(texts[2]).name, L"NO TASK RUNNING");
}

TEST_F(PageAccessibilityTest, AChangedStatusOrTaskLineIsAnnouncedAndReadAnew) {
    openPage();
    // Has to exist before the engine is touched, since a change made earlier would go unrecorded
    // and the wait below would fail.
    WinEventRecorder events;
    ASSERT_TRUE(events.hooked());
    engine->turnOn(0);  // as the hotkey and the tray do: the engine reports, the page follows
    ASSERT_TRUE(events.waitFor(EVENT_OBJECT_NAMECHANGE, statusText()));
    EXPECT_EQ(read(statusText()).name, L"ON - Awake 00:00:00");

    // One minute, hence the 01:00 expected once the line has been rebuilt.
    engine->startTaskTimer(1);
    page->rebuild();  // as the page's timer does every second
    ASSERT_TRUE(events.waitFor(EVENT_OBJECT_NAMECHANGE, staticTexts().at(2)));
    EXPECT_EQ(read(staticTexts().at(2)).name, L"TASK  01:00");

    // Turning on has already recorded a name change for the status line. Left in place, it would
    // make the check at the end fail even if the second rebuild announced nothing.
    events.clear();
    page->rebuild();  // nothing changed: nothing to announce
    // Lets anything still queued arrive first; otherwise a late event would look the same as no
    // event.
    win32::testing::drainMessages();
    EXPECT_FALSE(events.seen(EVENT_OBJECT_NAMECHANGE, statusText()));
}

TEST_F(PageAccessibilityTest, ANumberFieldsNewValueIsAnnounced) {
    openPage();
    WinEventRecorder events;
    ASSERT_TRUE(events.hooked());
    // The event is expected from the EDIT, not from the field's outer window, so the wait has to
    // be given this handle.
    const HWND nudge = editIn(control(ids::kNudgeField));
    type(ids::kNudgeField, L"45");
    ASSERT_TRUE(events.waitFor(EVENT_OBJECT_VALUECHANGE, nudge));
    EXPECT_EQ(read(nudge).value, L"45");
}

TEST_F(PageAccessibilityTest, SwitchesAndButtonsFollowWhatTheyShow) {
    openPage();
    click(ids::kBatteryAutoOffToggle);
    const Reading battery = read(control(ids::kBatteryAutoOffToggle));
    EXPECT_NE(battery.state & STATE_SYSTEM_CHECKED, 0);
    EXPECT_EQ(battery.defaultAction, L"Uncheck");
    // This field is unavailable while the switch is off, so the one click has to change two
    // controls: the switch itself and the field that depends on it.
    EXPECT_EQ(read(editIn(control(ids::kBatteryPercentField))).state & STATE_SYSTEM_UNAVAILABLE, 0);

    click(ids::kPowerButton);
    EXPECT_EQ(read(control(ids::kPowerButton)).name, L"TURN OFF");
}

TEST_F(PageAccessibilityTest, TheDefaultActionPressesAButtonAndFlipsASwitch) {
    openPage();
    const AccessiblePtr battery = accessibleOf(control(ids::kBatteryAutoOffToggle));
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->accDoDefaultAction(self()), S_OK);
    // S_OK is not taken as proof that the switch has flipped. Messages are pumped until the
    // setting itself changes, and the test fails if it doesn't.
    ASSERT_TRUE(win32::testing::pumpUntil([&] { return settings.settings.batteryAutoOffEnabled; }));

    const AccessiblePtr quit = accessibleOf(control(ids::kQuitButton));
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->accDoDefaultAction(self()), S_OK);
    ASSERT_TRUE(win32::testing::pumpUntil([&] { return quitRequests == 1; }));

    const AccessiblePtr field = accessibleOf(editIn(control(ids::kNudgeField)));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->accDoDefaultAction(self()), DISP_E_MEMBERNOTFOUND) << "a field has none";
}

TEST_F(PageAccessibilityTest, AnObjectIsFreedWithItsLastReferenceAndOutlivesItsControl) {
    openPage();
    // A baseline, so that the test counts only its own object: before + 1 while it is held, and
    // before again after the release.
    const long before = liveAccessibleObjects();
    AccessiblePtr object = accessibleOf(control(ids::kStartWithWindowsToggle));
    ASSERT_TRUE(object);
    EXPECT_EQ(liveAccessibleObjects(), before + 1);

    closePage();  // a reader may hold the object after the control is gone
    // Readers tell a control that has gone from one that failed by this answer.
    IAccessible& gone = *object;
    // The four text getters have the same shape, so one loop can put the same two demands to each:
    // the error code and an untouched output.
    const struct {
        const char* question;
        std::function<HRESULT(BSTR*)> ask;
    } texts[] = {
        {"name", [&](BSTR* out) { return gone.get_accName(self(), out); }},
        {"description", [&](BSTR* out) { return gone.get_accDescription(self(), out); }},
        {"default action", [&](BSTR* out) { return gone.get_accDefaultAction(self(), out); }},
        {"value", [&](BSTR* out) { return gone.get_accValue(self(), out); }},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.question);
        BSTR text = nullptr;
        EXPECT_EQ(t.ask(&text), CO_E_OBJNOTCONNECTED);
        // The output stays null on failure, so the caller has no string to free.
        EXPECT_EQ(text, nullptr);
    }
    VARIANT answer{};
    EXPECT_EQ(gone.get_accRole(self(), &answer), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone.get_accState(self(), &answer), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone.accDoDefaultAction(self()), CO_E_OBJNOTCONNECTED);
    // Drops the test's reference. A count still at before + 1 would mean that something else kept
    // the object alive after its control had gone.
    object.reset();
    EXPECT_EQ(liveAccessibleObjects(), before);
}

TEST_F(PageAccessibilityTest, ASwitchThatChangesIsAnnounced) {
    openPage();
    WinEventRecorder events;
    ASSERT_TRUE(events.hooked());
    click(ids::kBatteryAutoOffToggle);
    EXPECT_TRUE(events.waitFor(EVENT_OBJECT_STATECHANGE, control(ids::kBatteryAutoOffToggle)));
}

TEST_F(PageAccessibilityTest, ADialogIsNamedByItsTitleDescribedByItsBodyAndActsWithButtons) {
    // Changed and saved before the page opens, since the welcome has to be up as soon as
    // openPage() returns.
    settings.settings.onboardingSeen = false;
    settings.save();
    openPage();
    ASSERT_EQ(dialogs().size(), 1u);
    const HWND onboarding = dialogs()[0];
    const Reading dialog = read(onboarding);
    EXPECT_EQ(dialog.role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(dialog.name, L"Welcome to Lumivo");
    EXPECT_EQ(dialog.description,
              L"Prevents sleep and screen lock while you work, download, or present.");
    const wchar_t* actions[] = {L"Privacy", L"Terms", L"GOT IT"};
    EXPECT_EQ(dialog.defaultAction, L"");
    // Masking both bits at once gives zero only when neither is set, so this one check means
    // visible and available.
    EXPECT_EQ(dialog.state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0);
    // The dialog's buttons have the ids 1 to 3 in the order of the actions, so id 3 is matched
    // with actions[2], GOT IT.
    for (int number = 1; number <= 3; ++number) {
        const Reading action = read(GetDlgItem(onboarding, number));
        EXPECT_EQ(action.role, ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(action.name, actions[number - 1]);
        EXPECT_EQ(action.defaultAction, L"Press");
        EXPECT_EQ(action.state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0);
        // The welcome gives the keyboard to GOT IT, so that Enter accepts it.
        EXPECT_EQ((action.state & STATE_SYSTEM_FOCUSED) != 0, number == 3);
    }
}

TEST_F(PageAccessibilityTest, AnUntitledNoticeIsNamedByItsBody) {
    settings.settings.stillOnReminderHours = 1;
    settings.settings.intervalSeconds = 120;
    openPage();
    engine->turnOn(0);
    // The reminder is due after one hour on, so the engine must be turned on before the test's
    // timers are moved forward by that hour.
    timers.advance(std::chrono::hours(1));
    ASSERT_EQ(dialogs().size(), 1u);
    const Reading notice = read(dialogs()[0]);
    EXPECT_EQ(notice.role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(notice.name, L"Still on? Lumivo has been active for 1h.");
    // With no title the body serves as the name, and the description stays empty so that a reader
    // doesn't hear the same sentence twice.
    EXPECT_EQ(notice.description, L"");
}

}  // namespace
}  // namespace lumivo::testing
