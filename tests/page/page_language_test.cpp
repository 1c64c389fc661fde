// The real page in a language other than English: what its controls are called, what a screen
// reader is told to do with them, and the lines it starts with all come from the catalog, so a
// text left in English or fixed before the language was chosen shows up here.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/i18n/translation.h"
#include "page_fixture.h"
#include "support/accessible_reading.h"
#include "ui/home_page_ids.h"
#include "ui/options/options_ids.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

namespace ids = page_ids;

// The pseudo-language, in which every text differs from its English.
class PageLanguageTest : public PageFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(com.entered());
        PageFixture::SetUp();
        useLanguage(catalog::languages.back());
    }
    void TearDown() override {
        PageFixture::TearDown();
        useLanguage(catalog::languages.front());
    }

    ComApartment com;
};

void expectInLanguage(const std::wstring& shown, std::string_view english) {
    EXPECT_NE(shown, win32::widen(english));
    EXPECT_EQ(shown, win32::widen(tr(english)));
}

// The edit a number field types into: what a reader lands on.
HWND editIn(HWND field) { return FindWindowExW(field, nullptr, L"Edit", nullptr); }

TEST_F(PageLanguageTest, EveryControlIsNamedAndOfferedInTheLanguage) {
    const struct {
        int id;
        std::string_view name;
        std::string_view defaultAction;  // blank: a field, which has none
    } controls[] = {
        {ids::kPowerButton, "TURN ON", "Press"},
        {ids::kNudgeField, "Nudge (sec)", ""},
        {ids::kStartWithWindowsToggle, "Start with Windows", "Check"},
        {ids::kBatteryPercentField, "Below %", ""},
        {ids::kTaskMinutesField, "Minutes", ""},
        {ids::kTimerSoundToggle, "Timer sound", "Uncheck"},
        {ids::kMusicButton, "MUSIC", "Press"},
        {ids::kStartTaskButton, "START TASK", "Press"},
        {ids::kQuitButton, "QUIT", "Press"},
        {ids::kPrivacyButton, "Privacy", "Press"},
        {ids::kUpdateButton, "UPDATE", "Press"},
    };
    settings.settings.startWithWindows = false;
    settings.settings.soundEnabled = true;
    openPage();
    for (const auto& c : controls) {
        SCOPED_TRACE(std::string(c.name));
        const HWND window = c.defaultAction.empty() ? editIn(control(c.id)) : control(c.id);
        ASSERT_NE(window, nullptr);
        const Reading reading = read(window);
        expectInLanguage(reading.name, c.name);
        if (!c.defaultAction.empty()) expectInLanguage(reading.defaultAction, c.defaultAction);
    }
}

TEST_F(PageLanguageTest, TheStatusAndTaskLinesStartAndCountInTheLanguage) {
    openPage();
    expectInLanguage(win32::widen(page->status()), "OFF");
    expectInLanguage(win32::widen(page->taskStatus()), "NO TASK RUNNING");

    engine->startTaskTimer(1);
    page->rebuild();  // as the page's timer does every second
    EXPECT_EQ(page->taskStatus(), fill(tr("TASK  {remaining}"), {{"remaining", "01:00"}}));
    click(ids::kStopTaskButton);
    expectInLanguage(win32::widen(page->taskStatus()), "NO TASK");
}

TEST_F(PageLanguageTest, TheOptionsDialogIsTitledAndItsChoicesReadInTheLanguage) {
    openPage();
    click(ids::kOptionsButton);
    ASSERT_EQ(dialogs().size(), 1u);
    expectInLanguage(dialogText(dialogs().front()), "Options");
    const Reading choice = read(dialogControl(options_ids::kPauseChoice));
    expectInLanguage(choice.name, "Pause until unlocked");
    expectInLanguage(choice.description, "While locked");
}

}  // namespace
}  // namespace lumivo::testing
