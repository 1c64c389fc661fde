/*
 * Shows the welcome dialog on a dialog stack and presses its buttons, with callbacks that record
 * the addresses opened and the moment of closing. Privacy and Terms only report an address and
 * leave the dialog up; GOT IT is the one way out tested here that closes it. Nothing is opened in
 * a browser, since the callback just stores the string.
 */
#include "ui/onboarding_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/dialogs/dialog_stack.h"
#include "ui/ui_fixture.h"

namespace lumivo {
namespace {

// These are the buttons' control ids, numbered from 1 in the order they are offered. The first
// test ties each id to its label, so a reordering shows up there.
constexpr int kPrivacy = 1;
constexpr int kTerms = 2;
constexpr int kGotIt = 3;

class OnboardingDialogTest : public testing::UiTest {
protected:
    OnboardingDialogTest() {
        showOnboardingDialog(
            dialogs, [this](const std::string& url) { opened.push_back(url); },
            [this] {
                ++closedCount;
                // The stack's size is taken inside the callback, because afterwards it could not
                // tell whether closing came before or after the report.
                openWhenClosed = dialogs.size();
            });
        dialog = dialogs.topWindow();
    }

    // The message is sent, not posted, so what the button does has happened when this returns.
    void press(int id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
    std::wstring textOf(HWND window) const {
        wchar_t text[128]{};
        ::GetWindowTextW(window, text, 128);
        return text;
    }

    DialogStack dialogs{host.window()};
    HWND dialog = nullptr;
    std::vector<std::string> opened;
    int closedCount = 0;
    // 99 stands for a callback that has not run; starting at 0 would look like the expected
    // result.
    std::size_t openWhenClosed = 99;
};

TEST_F(OnboardingDialogTest, OffersPrivacyTermsAndGotItInThatOrder) {
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(textOf(dialog), L"Welcome to Lumivo");
    EXPECT_EQ(textOf(::GetDlgItem(dialog, kPrivacy)), L"Privacy");
    EXPECT_EQ(textOf(::GetDlgItem(dialog, kTerms)), L"Terms");
    EXPECT_EQ(textOf(::GetDlgItem(dialog, kGotIt)), L"GOT IT");
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog, kGotIt)) << "Enter accepts the welcome";
}

TEST_F(OnboardingDialogTest, PrivacyAndTermsOpenTheSitesPagesAndKeepTheDialogOpen) {
    press(kPrivacy);
    press(kTerms);
    press(kPrivacy);
    const std::string site = LUMIVO_SITE_URL;
    // Privacy is pressed twice to show that a link works again after its first use.
    EXPECT_EQ(opened, (std::vector<std::string>{site + "/lumivo/privacy", site + "/lumivo/terms",
                                                site + "/lumivo/privacy"}));
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(closedCount, 0);
}

TEST_F(OnboardingDialogTest, NeitherTheBarrierNorEscapeDismissesIt) {
    // The click goes to the dialog's own window near its corner, away from the buttons. Escape is
    // then sent to a button, as it would arrive with the focus there.
    testing::clickAt(dialog, {5, 5});
    ::SendMessageW(::GetDlgItem(dialog, kPrivacy), WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(closedCount, 0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(OnboardingDialogTest, GotItClosesTheDialogAndThenReportsIt) {
    press(kGotIt);
    EXPECT_EQ(closedCount, 1);
    EXPECT_EQ(openWhenClosed, 0u) << "closed before onClosed runs";
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace lumivo
