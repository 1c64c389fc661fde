// The Options and Rules dialogs over the real page under an organisation's policies: what each
// policy locks, what the eye and a screen reader are told, where the keyboard can go, and that
// nothing a locked control offers changes the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rules/rule_settings.h"
#include "data_folder_fixture.h"
#include "keyboard_driven.h"
#include "support/accessible_reading.h"
#include "support/file_bytes.h"
#include "ui/home_page_ids.h"
#include "ui/options/options_ids.h"
#include "ui/options/rules_section.h"
#include "win32/unique_handle.h"

namespace lumivo::testing {
namespace {

namespace ids = options_ids;

constexpr const wchar_t* kManaged = L"Managed by your organization";
constexpr int kCloseRules = 1;  // the Rules dialog's one action
// The small line under a row's label, in 96-DPI pixels up from the row's bottom.
constexpr int kNoteHeight = 11;
constexpr int kLabelGap = 8;
// A form's section caption, above its first row.
constexpr int kCaptionHeight = 14;
constexpr int kCaptionGap = 4;

RawPolicyValue dword(std::uint32_t value) { return {true, value, "REG_DWORD"}; }

RECT boundsIn(HWND parent, HWND control) {
    RECT bounds{};
    GetWindowRect(control, &bounds);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

// The pixels of `area` in a dialog's own painting (its card, captions and labels).
std::vector<COLORREF> picture(HWND dialog, RECT area) {
    RECT client{};
    GetClientRect(dialog, &client);
    const win32::UniqueDc dc(CreateCompatibleDC(nullptr));
    const win32::UniqueBitmap bitmap(CreateBitmap(client.right, client.bottom, 1, 32, nullptr));
    const HGDIOBJ previous = SelectObject(dc.get(), bitmap.get());
    SendMessageW(dialog, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
    std::vector<COLORREF> pixels;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) pixels.push_back(GetPixel(dc.get(), x, y));
    }
    SelectObject(dc.get(), previous);
    return pixels;
}

// Where the managed line of `control`'s row goes: under the label, from `left` to the control.
std::vector<COLORREF> noteStrip(HWND dialog, HWND control, int left) {
    const RECT row = boundsIn(dialog, control);
    return picture(dialog, {left, row.bottom - kNoteHeight, row.left - kLabelGap, row.bottom});
}

// The right end of the first caption's line in the Rules dialog, above the first row's switch,
// where a note for every rule goes.
std::vector<COLORREF> firstCaptionEnd(HWND rules) {
    const RECT row = boundsIn(rules, GetDlgItem(rules, rules_ids::kScheduleToggle));
    const RECT caption{row.left, row.top - kCaptionGap - kCaptionHeight, row.right,
                       row.top - kCaptionGap};
    return picture(rules, caption);
}

// A screen reader's way to use a control: its default action, as a reader invokes it.
void doDefaultAction(HWND control) {
    const AccessiblePtr object = accessibleOf(control);
    ASSERT_TRUE(object);
    object->accDoDefaultAction(self());
}

class OptionsPolicyTest : public KeyboardDriven<DataFolderTest> {
protected:
    void SetUp() override {
        ASSERT_TRUE(_com.entered());
        KeyboardDriven<DataFolderTest>::SetUp();
    }

    void setPolicies(RawPolicyValues machine) {
        machinePolicies = std::move(machine);
        policies.refresh();
    }

    void openOptions() {
        focus(control(page_ids::kOptionsButton));
        press(VK_RETURN);
        ASSERT_EQ(dialogs().size(), 1u);
        ASSERT_EQ(dialogText(dialogs()[0]), L"Options");
    }
    // From Options, with the keyboard on RULES.
    void openRules() {
        focus(dialogControl(ids::kRulesAction));
        press(VK_RETURN);
        ASSERT_EQ(dialogs().size(), 2u);
        ASSERT_EQ(dialogText(dialogs()[1]), L"Rules");
    }
    void closeAll() {
        while (!dialogs().empty()) press(VK_ESCAPE);
    }

    // Where the managed line of an Options row would be; the form's rows start where the
    // choices do.
    std::vector<COLORREF> optionsNote(int id) const {
        const HWND dialog = dialogs()[0];
        return noteStrip(dialog, GetDlgItem(dialog, id),
                         boundsIn(dialog, GetDlgItem(dialog, ids::kKeepAwakeChoice)).left);
    }

    // The window a screen reader hears for a control: a field's EDIT, or the control itself.
    static HWND spokenBy(HWND control) {
        const HWND edit = FindWindowExW(control, nullptr, L"Edit", nullptr);
        return edit ? edit : control;
    }

private:
    ComApartment _com;
};

constexpr const wchar_t* kDisplayHint = L"Off: the display may sleep";

TEST_F(OptionsPolicyTest, EachPolicyLocksTheOptionsItDecidesAndTabSkipsThem) {
    openFocusedPage();
    // The rows as they look unlocked, with and without the line about the rules that makes the
    // dialog taller.
    std::vector<COLORREF> unmanagedNotes[2][2];
    for (const bool rulesLocked : {false, true}) {
        setPolicies(rulesLocked ? RawPolicyValues{{"DisableRules", dword(1)}} : RawPolicyValues{});
        openOptions();
        unmanagedNotes[rulesLocked][0] = optionsNote(ids::kNudgeOnlyWhenIdleToggle);
        unmanagedNotes[rulesLocked][1] = optionsNote(ids::kStartHiddenToggle);
        closeAll();
    }

    const struct {
        const char* what;
        RawPolicyValues machine;
        bool nudgeLocked;
        bool rulesLocked;
        int lidChoice = ids::kLidWindowsChoice;  // the lid choice shown; locked unless the user's
        bool displayLocked = false;
    } cases[] = {
        {"nothing configured", {}, false, false},
        {"no cursor nudge", {{"DisableCursorNudge", dword(1)}}, true, false},
        {"cursor nudge left to the user", {{"DisableCursorNudge", dword(0)}}, false, false},
        {"no rules", {{"DisableRules", dword(1)}}, false, true},
        {"both", {{"DisableCursorNudge", dword(1)}, {"DisableRules", dword(1)}}, true, true},
        {"the lid ends sessions", {{"LidCloseBehavior", dword(2)}}, false, false,
         ids::kLidEndChoice},
        {"the lid left to the user", {{"LidCloseBehavior", dword(0)}}, false, false},
        {"the display may sleep", {{"KeepDisplayOn", dword(0)}}, false, false,
         ids::kLidWindowsChoice, true},
        {"the display kept on", {{"KeepDisplayOn", dword(1)}}, false, false,
         ids::kLidWindowsChoice, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setPolicies(c.machine);
        openOptions();
        const bool lidLocked = c.lidChoice != ids::kLidWindowsChoice;
        const struct {
            int id;
            bool locked;
            const wchar_t* unlockedDescription = L"";
        } rows[] = {{ids::kNudgeOnlyWhenIdleToggle, c.nudgeLocked},
                    {ids::kRulesAction, c.rulesLocked},
                    {ids::kStartHiddenToggle, false},
                    {ids::kKeepDisplayOnToggle, c.displayLocked, kDisplayHint},
                    {ids::kChangeNoticeToggle, false},
                    {ids::kKeepAwakeChoice, false},
                    {ids::kLidKeepRunningChoice, lidLocked}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.id);
            const HWND control = dialogControl(row.id);
            EXPECT_EQ(IsWindowEnabled(control) == FALSE, row.locked);
            const Reading reading = read(control);
            EXPECT_EQ((reading.state & STATE_SYSTEM_UNAVAILABLE) != 0, row.locked);
            // A choice's description names its group.
            if (row.id != ids::kKeepAwakeChoice && row.id != ids::kLidKeepRunningChoice) {
                EXPECT_EQ(reading.description, row.locked ? kManaged : row.unlockedDescription);
            }
        }
        EXPECT_EQ(optionsNote(ids::kNudgeOnlyWhenIdleToggle) != unmanagedNotes[c.rulesLocked][0],
                  c.nudgeLocked)
            << "the small line under the label";
        EXPECT_EQ(optionsNote(ids::kStartHiddenToggle), unmanagedNotes[c.rulesLocked][1])
            << "no policy decides how Lumivo starts";
        std::wstring description = L"Changes are saved as you make them.";
        if (c.rulesLocked) description += L"\nRules: " + std::wstring(kManaged);
        if (lidLocked) description += L"\nWhen the lid closes: " + std::wstring(kManaged);
        EXPECT_EQ(read(dialogs()[0]).description, description);
        EXPECT_NE(read(dialogControl(c.lidChoice)).state & STATE_SYSTEM_CHECKED, 0)
            << "the organisation's choice shows, not the user's";

        // Tab from the choices around the dialog once, past whatever is locked.
        std::vector<int> expected;
        if (!lidLocked) expected.push_back(ids::kLidWindowsChoice);
        if (!c.nudgeLocked) expected.push_back(ids::kNudgeOnlyWhenIdleToggle);
        expected.push_back(ids::kStartHiddenToggle);
        expected.push_back(ids::kHiddenRemindersToggle);
        if (!c.displayLocked) expected.push_back(ids::kKeepDisplayOnToggle);
        expected.push_back(ids::kChangeNoticeToggle);
        if (!c.rulesLocked) expected.push_back(ids::kRulesAction);
        expected.push_back(ids::kLanguageAction);
        expected.push_back(ids::kCloseAction);
        expected.push_back(ids::kKeepAwakeChoice);
        ASSERT_EQ(focusedId(), ids::kKeepAwakeChoice);
        EXPECT_EQ(walk(static_cast<int>(expected.size()), false), expected);

        // Whatever reaches a locked control changes nothing.
        const std::string stored = readBytes(settingsFile());
        for (const auto& row : rows) {
            if (!row.locked) continue;
            click(dialogControl(row.id));
            doDefaultAction(dialogControl(row.id));
            runLoop();
        }
        EXPECT_EQ(readBytes(settingsFile()), stored);
        EXPECT_FALSE(settings.settings.nudgeOnlyWhenIdle);
        EXPECT_TRUE(settings.settings.keepDisplayOn);
        EXPECT_EQ(dialogs().size(), 1u) << "a locked RULES opens nothing";
        closeAll();
    }
    EXPECT_TRUE(unhandledErrors.empty());
}

// Every control of the Rules dialog: each row's, the last day box and the second time field.
constexpr int kRuleControls[] = {
    rules_ids::kScheduleToggle, rules_ids::kFirstDay,       rules_ids::kFirstDay + 6,
    rules_ids::kFromField,      rules_ids::kToField,        rules_ids::kAppsToggle,
    rules_ids::kAppsField,      rules_ids::kActivityToggle, rules_ids::kNetworkField,
    rules_ids::kCpuField,       rules_ids::kQuietField,     rules_ids::kOnlyOnAcToggle};

TEST_F(OptionsPolicyTest, RulesTurnedOffWhileOptionsIsOpenOpenTheRulesLocked) {
    openFocusedPage();
    openOptions();
    openRules();
    const std::vector<COLORREF> unmanagedCaption = firstCaptionEnd(dialogs()[1]);
    closeAll();

    openOptions();
    setPolicies({{"DisableRules", dword(1)}});
    openRules();
    const HWND rules = dialogs()[1];
    RECT client{};
    GetClientRect(host.get(), &client);
    for (const int id : kRuleControls) {
        SCOPED_TRACE(id);
        const HWND control = GetDlgItem(rules, id);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(IsWindowEnabled(control));
        const Reading reading = read(spokenBy(control));
        EXPECT_EQ(reading.description, kManaged);
        EXPECT_NE(reading.state & STATE_SYSTEM_UNAVAILABLE, 0);
        EXPECT_LE(boundsIn(host.get(), control).bottom, client.bottom) << "still in the window";
    }
    EXPECT_NE(firstCaptionEnd(rules), unmanagedCaption)
        << "the small line, said once beside the first caption for every rule";

    EXPECT_EQ(focusedId(), kCloseRules) << "the keyboard starts at the one control left";
    EXPECT_EQ(walk(2, false), (std::vector<int>{kCloseRules, kCloseRules}));
    EXPECT_EQ(walk(1, true), std::vector<int>{kCloseRules});

    const std::string stored = readBytes(settingsFile());
    const RuleSettings before = settings.settings.rules;
    for (const int id : kRuleControls) {
        click(GetDlgItem(rules, id));
        doDefaultAction(spokenBy(GetDlgItem(rules, id)));
        runLoop();
    }
    EXPECT_EQ(readBytes(settingsFile()), stored);
    EXPECT_EQ(settings.settings.rules, before);
    EXPECT_EQ(dialogs().size(), 2u);

    press(VK_RETURN);  // CLOSE
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogText(dialogs()[0]), L"Options");
    EXPECT_TRUE(unhandledErrors.empty());
}

}  // namespace
}  // namespace lumivo::testing
