// What a screen reader learns from the real page: each control's accessible object, asked in
// the process the way a reader asks (through WM_GETOBJECT), and the events it is told about.
#include <gtest/gtest.h>
#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "accessible_reading.h"
#include "page_fixture.h"
#include "ui/accessibility/accessible_object.h"
#include "ui/home_page_ids.h"
#include "win32/message_pump.h"

namespace lumivo::testing {
namespace {

namespace ids = page_ids;

// The edit a number field types into: what a reader lands on.
HWND editIn(HWND field) { return FindWindowExW(field, nullptr, L"Edit", nullptr); }

class PageAccessibilityTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    void TearDown() override {
        PageFixture::TearDown();
        CoUninitialize();
    }
};

TEST_F(PageAccessibilityTest, EveryControlOfThePageTellsItsNameRoleStateAndAction) {
    constexpr LONG kButton = ROLE_SYSTEM_PUSHBUTTON;
    constexpr LONG kSwitch = ROLE_SYSTEM_CHECKBUTTON;
    constexpr LONG kText = ROLE_SYSTEM_TEXT;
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
    };
    settings.settings.startWithWindows = false;
    settings.settings.batteryAutoOffEnabled = false;
    settings.settings.soundEnabled = true;
    settings.settings.intervalSeconds = 33;
    openPage();
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        HWND window = control(c.id);
        ASSERT_NE(window, nullptr);
        if (c.role == kText) window = editIn(window);
        const Reading reading = read(window);
        EXPECT_EQ(reading.name, c.name);
        EXPECT_EQ(reading.role, c.role);
        EXPECT_EQ((reading.state & STATE_SYSTEM_CHECKED) != 0, c.checked);
        EXPECT_EQ((reading.state & STATE_SYSTEM_UNAVAILABLE) != 0, c.unavailable);
        EXPECT_EQ(reading.defaultAction, c.defaultAction);
    }
    EXPECT_EQ(read(editIn(control(ids::kNudgeField))).value, L"33");
}

TEST_F(PageAccessibilityTest, SwitchesAndButtonsFollowWhatTheyShow) {
    openPage();
    click(ids::kBatteryAutoOffToggle);
    const Reading battery = read(control(ids::kBatteryAutoOffToggle));
    EXPECT_NE(battery.state & STATE_SYSTEM_CHECKED, 0);
    EXPECT_EQ(battery.defaultAction, L"Uncheck");
    EXPECT_EQ(read(editIn(control(ids::kBatteryPercentField))).state & STATE_SYSTEM_UNAVAILABLE, 0);

    click(ids::kPowerButton);
    EXPECT_EQ(read(control(ids::kPowerButton)).name, L"TURN OFF");
}

TEST_F(PageAccessibilityTest, TheDefaultActionPressesAButtonAndFlipsASwitch) {
    openPage();
    const AccessiblePtr battery = accessibleOf(control(ids::kBatteryAutoOffToggle));
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->accDoDefaultAction(self()), S_OK);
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
    const long before = liveAccessibleObjects();
    AccessiblePtr object = accessibleOf(control(ids::kStartWithWindowsToggle));
    ASSERT_TRUE(object);
    EXPECT_EQ(liveAccessibleObjects(), before + 1);

    closePage();  // a reader may hold the object after the control is gone
    BSTR name = nullptr;
    EXPECT_EQ(object->get_accName(self(), &name), E_FAIL);
    EXPECT_EQ(name, nullptr);
    object.reset();
    EXPECT_EQ(liveAccessibleObjects(), before);
}

// The events a reader outside the process would be told of, as (event, window) pairs.
class WinEventRecorder {
public:
    WinEventRecorder() {
        _events = &_recorded;
        _hook = SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr,
                                &WinEventRecorder::_record, GetCurrentProcessId(), 0,
                                WINEVENT_OUTOFCONTEXT);
    }
    ~WinEventRecorder() {
        if (_hook) UnhookWinEvent(_hook);
        _events = nullptr;
    }
    WinEventRecorder(const WinEventRecorder&) = delete;
    WinEventRecorder& operator=(const WinEventRecorder&) = delete;

    bool hooked() const { return _hook != nullptr; }
    // Pumps messages until the event arrives for the window's client area.
    bool waitFor(DWORD event, HWND window) {
        return win32::testing::pumpUntil([&] {
            return std::find(_recorded.begin(), _recorded.end(), std::pair{event, window}) !=
                   _recorded.end();
        });
    }

private:
    static void CALLBACK _record(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                                 DWORD, DWORD) {
        if (_events && object == OBJID_CLIENT && child == CHILDID_SELF) {
            _events->emplace_back(event, window);
        }
    }

    static inline std::vector<std::pair<DWORD, HWND>>* _events = nullptr;
    std::vector<std::pair<DWORD, HWND>> _recorded;
    HWINEVENTHOOK _hook = nullptr;
};

TEST_F(PageAccessibilityTest, ASwitchThatChangesIsAnnounced) {
    openPage();
    WinEventRecorder events;
    ASSERT_TRUE(events.hooked());
    click(ids::kBatteryAutoOffToggle);
    // A typed field needs nothing of ours: Windows' edit raises EVENT_OBJECT_VALUECHANGE itself
    // (Wine's does not, so that cannot be shown here).
    EXPECT_TRUE(events.waitFor(EVENT_OBJECT_STATECHANGE, control(ids::kBatteryAutoOffToggle)));
}

TEST_F(PageAccessibilityTest, ADialogIsNamedByItsTitleDescribedByItsBodyAndActsWithButtons) {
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
    for (int number = 1; number <= 3; ++number) {
        const Reading action = read(GetDlgItem(onboarding, number));
        EXPECT_EQ(action.role, ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(action.name, actions[number - 1]);
        EXPECT_EQ(action.defaultAction, L"Press");
    }
}

TEST_F(PageAccessibilityTest, AnUntitledNoticeIsNamedByItsBody) {
    settings.settings.stillOnReminderHours = 1;
    settings.settings.intervalSeconds = 120;
    openPage();
    engine->turnOn(0);
    timers.advance(std::chrono::hours(1));
    ASSERT_EQ(dialogs().size(), 1u);
    const Reading notice = read(dialogs()[0]);
    EXPECT_EQ(notice.role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(notice.name, L"Still on? Lumivo has been active for 1h.");
    EXPECT_EQ(notice.description, L"");
}

}  // namespace
}  // namespace lumivo::testing
