// The Rules dialog over the real page, opened from Options and edited with the keyboard alone
// through the dialog manager, as the program's message loop runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/accessible_reading.h"
#include "data_folder_fixture.h"
#include "keyboard_driven.h"
#include "ui/home_page_ids.h"
#include "ui/options/options_ids.h"
#include "ui/options/rules_section.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

namespace ids = rules_ids;

class RulesDialogTest : public KeyboardDriven<DataFolderTest> {
protected:
    void SetUp() override {
        // The accessible objects read in these tests need COM, so the set-up stops here if the
        // apartment could not be entered. The apartment is left only when the test object is
        // destroyed, after TearDown().
        ASSERT_TRUE(_com.entered());
        KeyboardDriven<DataFolderTest>::SetUp();
    }

    // Options from the footer, then its RULES action, all from the keyboard.
    void openRules() {
        openFocusedPage();
        focus(control(page_ids::kOptionsButton));
        press(VK_RETURN);
        focus(dialogControl(options_ids::kRulesAction));
        press(VK_RETURN);
        // Options stays open underneath: it is at index 0 and Rules is at index 1.
        ASSERT_EQ(dialogs().size(), 2u);
        ASSERT_EQ(dialogText(dialogs()[1]), L"Rules");
    }

    // Replaces the focused field's text as a user would: to the end, erase, type.
    void retype(const std::wstring& text) {
        keepTheKeyboard();
        const HWND field = GetFocus();
        // The keys are posted and then handled in order by runLoop(). Backspace deletes to the
        // left, so the caret has to be at the end first. Forty presses clear a text of up to 40
        // characters, and those left over do nothing in an empty field.
        PostMessageW(field, WM_KEYDOWN, VK_END, 1);
        for (int i = 0; i < 40; ++i) PostMessageW(field, WM_CHAR, L'\b', 1);
        for (const wchar_t c : text) PostMessageW(field, WM_CHAR, c, 1);
        runLoop();
    }

    std::wstring focusedText() const {
        wchar_t text[256] = {};
        GetWindowTextW(GetFocus(), text, 256);
        return text;
    }

    // Read from the file and not from memory, so each check also proves that the edit was saved.
    RuleSettings stored() const { return settingsOnDisk().rules; }

private:
    ComApartment _com;
};

TEST_F(RulesDialogTest, EveryRuleIsEditedFromTheKeyboardAndSavedAtOnce) {
    openRules();
    ASSERT_EQ(focusedId(), ids::kScheduleToggle) << "the keyboard starts at the first rule";
    press(VK_SPACE);
    EXPECT_TRUE(stored().scheduleEnabled);

    press(VK_TAB);
    ASSERT_EQ(focusedId(), ids::kFirstDay);
    EXPECT_EQ(read(GetFocus()).name, L"Monday");
    press(VK_SPACE);  // Monday off
    // The day ids follow each other from Monday, so five Tabs lead to kFirstDay + 5, Saturday.
    // Taking Monday out of Monday to Friday and adding Saturday leaves Tuesday to Saturday.
    for (int i = 0; i < 5; ++i) press(VK_TAB);
    ASSERT_EQ(focusedId(), ids::kFirstDay + 5);
    press(VK_SPACE);  // Saturday on
    EXPECT_EQ(stored().scheduleDays, (std::vector<std::string>{"tue", "wed", "thu", "fri", "sat"}));
    const Reading saturday = read(GetFocus());
    EXPECT_EQ(saturday.name, L"Saturday");
    EXPECT_EQ(saturday.role, ROLE_SYSTEM_CHECKBUTTON);
    EXPECT_TRUE(saturday.state & STATE_SYSTEM_CHECKED);

    // The first Tab passes Sunday and the second reaches the time field.
    press(VK_TAB);
    press(VK_TAB);
    ASSERT_EQ(focusedId(), ids::kFromField);
    // A one-digit hour is accepted and stored with two digits, so 8:30 becomes 08:30.
    retype(L"8:30");
    press(VK_RETURN);
    EXPECT_EQ(stored().scheduleFrom, "08:30");
    EXPECT_EQ(focusedText(), L"08:30") << "the field shows the time as it is kept";
    EXPECT_EQ(dialogs().size(), 2u) << "Enter in a field does not press an action";
    const Reading from = read(GetFocus());
    EXPECT_EQ(from.name, L"From (HH:MM)");
    EXPECT_EQ(from.value, L"08:30");

    press(VK_TAB);
    ASSERT_EQ(focusedId(), ids::kToField);
    retype(L"25:00");
    press(VK_TAB);  // leaving the field commits it
    EXPECT_EQ(stored().scheduleTo, "17:00") << "no such time: the stored one stays";
    ASSERT_EQ(focusedId(), ids::kAppsToggle);
    wchar_t shown[16] = {};
    // The focus has already moved on, so focusedText() would read another control. GW_CHILD
    // fetches the EDIT inside the field instead.
    GetWindowTextW(GetWindow(dialogControl(ids::kToField), GW_CHILD), shown, 16);
    EXPECT_STREQ(shown, L"17:00") << "the field shows the stored time again";

    press(VK_SPACE);
    EXPECT_TRUE(stored().appsEnabled);
    press(VK_TAB);
    ASSERT_EQ(focusedId(), ids::kAppsField);
    // Spaces around a name are trimmed and the empty piece after the last comma is dropped, so
    // three pieces give two names.
    retype(L"obs64.exe,  vlc ,");
    press(VK_TAB);
    EXPECT_EQ(stored().apps, (std::vector<std::string>{"obs64.exe", "vlc"}));

    ASSERT_EQ(focusedId(), ids::kActivityToggle);
    press(VK_SPACE);
    EXPECT_TRUE(stored().activityEnabled);
    // Each row types a number and names the stored value expected afterwards. 250 and 10 are taken
    // as typed, while 101 percent is refused: the stored 30 stays, and the number is not cut down
    // to a limit.
    const struct {
        int id;
        const wchar_t* typed;
        std::int64_t RuleSettings::*field;
        std::int64_t kept;
    } numbers[] = {{ids::kNetworkField, L"250", &RuleSettings::networkKilobytesPerSecond, 250},
                   {ids::kCpuField, L"101", &RuleSettings::cpuPercent, 30},
                   {ids::kQuietField, L"10", &RuleSettings::quietMinutes, 10}};
    for (const auto& number : numbers) {
        SCOPED_TRACE(number.id);
        press(VK_TAB);
        ASSERT_EQ(focusedId(), number.id);
        retype(number.typed);
        press(VK_RETURN);
        EXPECT_EQ(stored().*number.field, number.kept);
        EXPECT_EQ(focusedText(), std::to_wstring(number.kept));
    }

    press(VK_TAB);
    ASSERT_EQ(focusedId(), ids::kOnlyOnAcToggle);
    press(VK_SPACE);
    EXPECT_TRUE(stored().onlyOnAc);
    // Compares the complete rules, so it also catches a field that was changed in only one of the
    // two places.
    EXPECT_EQ(stored(), settings.settings.rules) << "memory and file agree";

    press(VK_TAB);
    press(VK_RETURN);  // CLOSE
    ASSERT_EQ(dialogs().size(), 1u) << "back in Options";
    EXPECT_EQ(dialogText(dialogs()[0]), L"Options");
    EXPECT_TRUE(unhandledErrors.empty());
}

TEST_F(RulesDialogTest, EveryControlFitsInsideTheWindow) {
    openRules();
    RECT client{};
    GetClientRect(host.get(), &client);
    // The first and the last day stand for the whole row of seven.
    const int controls[] = {ids::kScheduleToggle, ids::kFirstDay,       ids::kFirstDay + 6,
                            ids::kFromField,      ids::kToField,        ids::kAppsToggle,
                            ids::kAppsField,      ids::kActivityToggle, ids::kNetworkField,
                            ids::kCpuField,       ids::kQuietField,     ids::kOnlyOnAcToggle};
    for (const int id : controls) {
        SCOPED_TRACE(id);
        const HWND control = dialogControl(id);
        ASSERT_NE(control, nullptr);
        RECT bounds{};
        GetWindowRect(control, &bounds);
        // GetWindowRect gives screen coordinates. Mapping the rectangle's two corner points into
        // the host makes them comparable with its client area.
        MapWindowPoints(nullptr, host.get(), reinterpret_cast<POINT*>(&bounds), 2);
        EXPECT_GE(bounds.left, client.left);
        EXPECT_GE(bounds.top, client.top);
        EXPECT_LE(bounds.right, client.right);
        EXPECT_LE(bounds.bottom, client.bottom);
    }
}

}  // namespace
}  // namespace lumivo::testing
