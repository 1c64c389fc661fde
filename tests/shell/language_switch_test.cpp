// The language chosen in Options applies at once, as the running program wires it: the page is
// made anew in it, the dialog where it was chosen opens again, and the tray's tooltip follows.
#include <gtest/gtest.h>

#include <string>

#include "core/i18n/language_in_use.h"
#include "core/i18n/translation.h"
#include "shell_fixture.h"
#include "ui/options/options_ids.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

using win32::testing::pumpUntil;

std::wstring textOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// The page's status line, the second line of text under the power line.
HWND statusLine(HWND app) {
    const HWND page = FindWindowExW(app, nullptr, L"LumivoHomePage", nullptr);
    const HWND powerLine = FindWindowExW(page, nullptr, L"LumivoTextLabel", nullptr);
    return FindWindowExW(page, powerLine, L"LumivoTextLabel", nullptr);
}

// The control with this id in the topmost dialog open over the page.
HWND controlInTopDialog(HWND app, int id) {
    const HWND page = FindWindowExW(app, nullptr, L"LumivoHomePage", nullptr);
    // Children come top of the z-order first.
    HWND top = FindWindowExW(page, nullptr, L"LumivoDialog", nullptr);
    while (top && !IsWindowVisible(top)) top = FindWindowExW(page, top, L"LumivoDialog", nullptr);
    struct Search {
        int id;
        HWND found = nullptr;
    } search{id};
    if (top) {
        EnumChildWindows(
            top,
            [](HWND child, LPARAM context) {
                auto& wanted = *reinterpret_cast<Search*>(context);
                if (GetDlgCtrlID(child) != wanted.id) return TRUE;
                wanted.found = child;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
}

// The tooltip the notification area was last given.
std::wstring lastTooltip;

BOOL WINAPI recordingShellNotify(DWORD message, PNOTIFYICONDATAW data) {
    if ((message == NIM_ADD || message == NIM_MODIFY) && (data->uFlags & NIF_TIP)) {
        lastTooltip = data->szTip;
    }
    return Shell_NotifyIconW(message, data);
}

class LanguageSwitchTest : public ShellTest {
protected:
    void TearDown() override {
        ShellTest::TearDown();
        useLanguage(*shippedLanguage("en"));
    }

    // Space, down and up, on the control: a button acts as it comes up, a choice as it goes down.
    void pressSpace(HWND control) {
        SetFocus(control);
        SendMessageW(control, WM_KEYDOWN, VK_SPACE, 0);
        SendMessageW(control, WM_KEYUP, VK_SPACE, 0xC0000001);
    }
};

TEST_F(LanguageSwitchTest, AChoiceInTheLanguageDialogRemakesEveryTextAtOnce) {
    LanguageInUse language(settings, {"en-US"});
    app = std::make_unique<LumivoApp>(settings, sessions, service, dispatcher, systemPagePorts());
    window = app->window();
    app->useShellNotify(recordingShellNotify);
    app->show();
    ASSERT_TRUE(pumpUntil([&] { return trayHasIcon(window); }));
    ASSERT_EQ(lastTooltip, L"Lumivo - OFF");
    const Connection speaking = language.changed.connect([this] { app->onLanguageChanged(); });
    const HWND englishStatus = statusLine(window);
    ASSERT_EQ(textOf(englishStatus), L"OFF");

    choose("options");
    const HWND languageAction = controlInTopDialog(window, options_ids::kLanguageAction);
    ASSERT_NE(languageAction, nullptr);
    pressSpace(languageAction);
    // Windows default, English, then German.
    const HWND german = controlInTopDialog(window, options_ids::kFirstLanguageChoice + 2);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(textOf(german), L"Deutsch");
    pressSpace(german);

    EXPECT_EQ(settings.settings.language, "de");
    EXPECT_EQ(languageInUse().code, "de");
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(englishStatus); })) << "the page is made anew";
    EXPECT_EQ(textOf(statusLine(window)), win32::widen(tr("OFF")));
    EXPECT_NE(textOf(statusLine(window)), L"OFF");
    EXPECT_NE(controlInTopDialog(window, options_ids::kFirstLanguageChoice + 2), nullptr)
        << "the Language dialog is open again";
    EXPECT_EQ(lastTooltip, win32::widen(tr("Lumivo - OFF")));
    EXPECT_NE(lastTooltip, L"Lumivo - OFF");
}

}  // namespace
}  // namespace lumivo::testing
