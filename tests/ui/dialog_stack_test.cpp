/*
 * Tests the stack of modal dialogs over a host window that stands in for the page: input, focus,
 * closing, layout, painting and what accessibility clients read. The fixture puts one focused
 * button on the page and a DialogStack over it, and its notices write their body text into a
 * shared list when they close, so a test can check which dialogs closed and in what order. Input
 * is mostly sent straight to the window concerned, and painting is judged by single pixels of a
 * Picture taken of the host or the dialog.
 */
#include "ui/dialogs/dialog_stack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/accessible_reading.h"
#include "support/fake_system_colors.h"
#include "ui/brand.h"
#include "ui/dpi.h"
#include "ui/palette.h"
#include "ui/ui_fixture.h"
#include "ui/widgets/flat_button.h"
#include "win32/message_pump.h"
#include "win32/unique_handle.h"

namespace lumivo {
namespace {

using testing::clickAt;
using testing::isNear;
using win32::testing::pumpUntil;

constexpr POINT kBarrier{5, 5};         // far outside any card
constexpr POINT kCardMiddle{190, 310};  // the card is centred on the 380 x 620 page

// The buffer starts zeroed, so a null window, for which GetClassNameW writes nothing, compares as
// an empty name and gives false.
bool isDialogWindow(HWND window) {
    wchar_t name[32]{};
    ::GetClassNameW(window, name, 32);
    return std::wstring(name) == L"LumivoDialog";
}

class DialogStackTest : public testing::UiTest {
protected:
    DialogStackTest() {
        // The button lies under the point (30, 30), which the tests use to click and to read its
        // colour. It gets the focus before any dialog opens, so that a test can see the focus
        // return to it.
        pageButton.place({20, 20, 120, 52}, 96);
        ::SetFocus(pageButton.window());
    }

    // A notice like the page's: one OK, closed by the barrier when dismissible.
    DialogId openNotice(const std::wstring& body, bool dismissible = true,
                        std::function<void()> onOk = {}) {
        DialogSpec spec;
        spec.body = body;
        spec.barrierDismissible = dismissible;
        spec.actions.push_back({L"OK", Brand::mono(12, Brand::accent), std::move(onOk)});
        // The body is captured by value because the callback runs long after this call has
        // returned. It is also the entry that tells the dialogs apart in the list of closed ones.
        return dialogs.open(std::move(spec), [this, body] { closed.push_back(body); });
    }

    // Actions are numbered from 1 in the order they were added, and a progress bar takes the next
    // number. The lookup goes to the top dialog only, so the handle of a lower dialog's action has
    // to be taken before another one opens.
    HWND action(int id) const { return ::GetDlgItem(dialogs.topWindow(), id); }

    FlatButton pageButton{{host.window(), 1, L"TURN ON", {Brand::accent, {}, Brand::mono(11)}}};
    DialogStack dialogs{host.window()};
    // Declared after the stack and so destroyed before it. That works because a stack that goes
    // away runs no close callbacks for dialogs still open, which a test below checks.
    std::vector<std::wstring> closed;
};

TEST_F(DialogStackTest, OpensAWindowOverThePageThatTakesItsInput) {
    openNotice(L"Task timer finished.");
    const HWND dialog = dialogs.topWindow();
    ASSERT_TRUE(isDialogWindow(dialog));
    EXPECT_EQ(::GetParent(dialog), host.window());
    RECT page{};
    RECT cover{};
    ::GetClientRect(host.window(), &page);
    ::GetClientRect(dialog, &cover);
    EXPECT_EQ(cover.right, page.right);
    EXPECT_EQ(cover.bottom, page.bottom);

    // Returns the topmost visible child at the point, so the page's button would be found here if
    // the dialog did not lie above it.
    EXPECT_EQ(::ChildWindowFromPointEx(host.window(), {30, 30}, CWP_SKIPINVISIBLE), dialog)
        << "a click on the page's button lands on the barrier";
    EXPECT_EQ(::GetFocus(), action(1)) << "the keyboard is the dialog's";
}

TEST_F(DialogStackTest, ActionsRunByTheirIdsAndTheOwnerDecidesAboutClosing) {
    int presses = 0;
    openNotice(L"Still on?", true, [&] { ++presses; });
    ::SendMessageW(action(1), BM_CLICK, 0, 0);
    // The action here only counts, so the dialog has to stay: pressing an action does not close it
    // unless the callback does so.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(closed.empty());
}

TEST_F(DialogStackTest, ABarrierClickClosesOnlyADismissibleDialogAndRunsNoAction) {
    int presses = 0;
    const DialogId fixed = openNotice(L"fixed", false, [&] { ++presses; });
    clickAt(dialogs.topWindow(), kBarrier);
    ::SendMessageW(dialogs.topWindow(), WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(dialogs.isOpen(fixed));

    // Opened on top of the fixed dialog, which stays open beneath it, so topWindow() is now the
    // dismissible one and the clicks below go there.
    const DialogId dismissible = openNotice(L"dismissible", true, [&] { ++presses; });
    clickAt(dialogs.topWindow(), kCardMiddle);
    EXPECT_TRUE(dialogs.isOpen(dismissible)) << "a click on the card is no barrier click";
    clickAt(dialogs.topWindow(), kBarrier);
    EXPECT_FALSE(dialogs.isOpen(dismissible));
    EXPECT_TRUE(dialogs.isOpen(fixed));
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(closed, std::vector<std::wstring>{L"dismissible"});
}

// The key goes to the focused OK button and not to the dialog window, as it would from a real
// keyboard, so the button has to hand Escape on.
TEST_F(DialogStackTest, EscapeOnTheFocusedActionClosesADismissibleDialog) {
    openNotice(L"Battery below 20%. Lumivo turned off.");
    ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(dialogs.size(), 0u);
    EXPECT_EQ(closed.size(), 1u);
}

TEST_F(DialogStackTest, ClosingFromInsideAnActionIsSafe) {
    // The callback closes the dialog while its own button is still handling the click. Destroying
    // the window at that moment would pull the button away under its running code, so it is hidden
    // first and destroyed once messages are pumped.
    openNotice(L"Task timer finished.", true, [&] { dialogs.closeTop(); });
    const HWND dialog = dialogs.topWindow();
    ::SendMessageW(action(1), BM_CLICK, 0, 0);
    EXPECT_EQ(dialogs.size(), 0u);
    EXPECT_FALSE(::IsWindowVisible(dialog)) << "gone from the screen at once";
    EXPECT_TRUE(pumpUntil([&] { return !::IsWindow(dialog); })) << "and destroyed soon after";
    EXPECT_EQ(closed.size(), 1u);
}

TEST_F(DialogStackTest, OnClosedRunsExactlyOnceHoweverOftenAskedToClose) {
    const DialogId id = openNotice(L"once");
    // Kept before closing, because topWindow() no longer gives this window afterwards. The second
    // close() meets an id already closed and closeTop() an empty stack; neither may run the
    // callback again.
    const HWND dialog = dialogs.topWindow();
    dialogs.close(id);
    dialogs.close(id);
    dialogs.closeTop();
    clickAt(dialog, kBarrier);  // a click still queued for the closed window
    EXPECT_EQ(closed, std::vector<std::wstring>{L"once"});
}

TEST_F(DialogStackTest, ASecondDialogStacksAboveTheFirstAndClosesFirst) {
    const DialogId first = openNotice(L"first");
    const HWND firstWindow = dialogs.topWindow();
    const HWND firstOk = action(1);
    const DialogId second = openNotice(L"second");
    const HWND secondWindow = dialogs.topWindow();

    EXPECT_NE(secondWindow, firstWindow);
    // GW_CHILD gives the first child in z-order, which is the topmost.
    EXPECT_EQ(::GetWindow(host.window(), GW_CHILD), secondWindow) << "top of the z-order";
    EXPECT_EQ(::ChildWindowFromPointEx(host.window(), kBarrier, CWP_SKIPINVISIBLE), secondWindow);
    EXPECT_EQ(dialogs.size(), 2u);

    clickAt(secondWindow, kBarrier);
    EXPECT_FALSE(dialogs.isOpen(second));
    EXPECT_TRUE(dialogs.isOpen(first));
    EXPECT_EQ(dialogs.topWindow(), firstWindow);
    EXPECT_EQ(::GetFocus(), firstOk) << "focus goes back down the stack";

    dialogs.closeTop();
    EXPECT_EQ(closed, (std::vector<std::wstring>{L"second", L"first"}));
    EXPECT_EQ(::GetFocus(), pageButton.window()) << "and back to the page at last";
}

TEST_F(DialogStackTest, ADialogLeftOpenWhenTheStackGoesAwayIsNotClosed) {
    {
        // A second stack on the same host, destroyed at the end of the scope with its dialog still
        // open.
        DialogStack shortLived(host.window());
        DialogSpec spec;
        spec.body = L"Welcome";
        shortLived.open(std::move(spec), [this] { closed.push_back(L"closed"); });
    }
    EXPECT_TRUE(closed.empty()) << "a program that ends has not seen its dialogs through";
}

TEST_F(DialogStackTest, ABodyTooLongForOneLineWrapsInACardOnlyAsTallAsItsContent) {
    openNotice(L"Still on?");
    const testing::Picture shortNotice(host.window());
    openNotice(
        L"Still on? Lumivo has been active for a long time now, through many words "
        L"that will not fit on one line of the card.");
    const testing::Picture longNotice(host.window());

    // Counts the rows in which the pixel at x = 55 has exactly the panel colour. The first notice
    // is still open behind the second, but the second barrier dims it, so its card does not match
    // and only the top card is measured.
    const auto cardHeight = [](const testing::Picture& picture) {
        int rows = 0;
        for (int y = 0; y < picture.height(); ++y) {
            // In the card's padding, clear of any text
            rows += testing::isNear(picture.at(55, y), Brand::panel) ? 1 : 0;
        }
        return rows;
    };
    EXPECT_GT(cardHeight(shortNotice), 60);
    EXPECT_LT(cardHeight(shortNotice), 200) << "only as tall as its content";
    EXPECT_GT(cardHeight(longNotice), cardHeight(shortNotice) + 10) << "wrapped lines";
}

TEST_F(DialogStackTest, TheBarrierShowsThePageDimmed) {
    ::SetFocus(host.window());  // no focus tint on the page's button
    openNotice(L"dim");
    // At 54 % black, 46 % of each channel remains: 0x0B (11) becomes 5, 0x13 (19) becomes 9 and
    // 0x20 (32) becomes 15, hence 0x05090F.
    const testing::Picture picture(host.window());
    // background 0x0B1320 under black at 54 %
    EXPECT_TRUE(testing::isNear(picture.at(300, 10), 0xFF05090F, 2))
        << std::hex << picture.at(300, 10);
    EXPECT_TRUE(testing::isNear(picture.at(30, 30), 0xFF6E4A01, 3))
        << "the page's amber button, dimmed: " << std::hex << picture.at(30, 30);
}

// The picture is as large as the page: a hidden page holds none, whether the dialog was open
// before it hid or opened while hidden, and the first paint after it shows takes each again.
TEST_F(DialogStackTest, AHiddenPageHoldsNoPictureAndTheNextPaintShowsThePageDimmedAgain) {
    ::SetFocus(host.window());  // no focus tint on the page's button
    openNotice(L"before hiding");
    // Taken while the first dialog holds its picture, as the base for the counts below. If it were
    // 10, letting the picture go would leave 9; a second dialog with 3 objects of its own would
    // make 12, and the paint that brings both pictures back 14, which is 10 + 3 + 1.
    const long shownHeld = win32::LiveGdiObjects::count();

    ::ShowWindow(host.window(), SW_HIDE);
    dialogs.releaseBarriers();
    EXPECT_EQ(win32::LiveGdiObjects::count(), shownHeld - 1) << "the picture is let go";
    const long beforeSecond = win32::LiveGdiObjects::count();
    openNotice(L"while hidden");
    const long secondWithoutPicture = win32::LiveGdiObjects::count() - beforeSecond;

    ::ShowWindow(host.window(), SW_SHOW);
    // Printing the host makes both barriers take their pictures. The Picture itself keeps only a
    // vector of pixels, so it adds nothing to the count of GDI objects. Two barriers dim twice:
    // 0x6E (110) from the test above, at 46 %, is about 0x32 (50).
    const testing::Picture picture(host.window());
    // The amber button dimmed once by each barrier.
    EXPECT_TRUE(testing::isNear(picture.at(30, 30), 0xFF322200, 4))
        << std::hex << picture.at(30, 30);
    EXPECT_EQ(win32::LiveGdiObjects::count(), shownHeld + secondWithoutPicture + 1)
        << "each dialog holds its picture again";
}

TEST_F(DialogStackTest, RelayoutFollowsTheOwnersNewSize) {
    openNotice(L"resized");
    ::SetWindowPos(host.window(), nullptr, 0, 0, 500, 700, SWP_NOMOVE | SWP_NOZORDER);
    // Takes no size, so it has to come after the owner has its new one.
    dialogs.relayout();
    RECT cover{};
    ::GetClientRect(dialogs.topWindow(), &cover);
    EXPECT_EQ(cover.right, 500);
    EXPECT_EQ(cover.bottom, 700);
}

TEST_F(DialogStackTest, AProgressBarIsReadByWhatItIsAboutAndTellsItsNewPercentage) {
    // Reading the bar goes through COM, so the apartment is entered first and, as the first local,
    // left last.
    const testing::ComApartment com;
    ASSERT_TRUE(com.entered());
    DialogSpec spec;
    spec.body = L"Downloading update...";
    spec.progress = 0.25;
    const DialogId id = dialogs.open(std::move(spec));
    // Numbered after the actions: there are none.
    const HWND bar = ::GetDlgItem(dialogs.topWindow(), 1);
    ASSERT_NE(bar, nullptr);
    testing::Reading reading = testing::read(bar);
    EXPECT_EQ(reading.role, ROLE_SYSTEM_PROGRESSBAR);
    EXPECT_EQ(reading.name, L"Downloading update...");
    EXPECT_EQ(reading.value, L"25%");
    EXPECT_NE(reading.state & STATE_SYSTEM_READONLY, 0);
    EXPECT_EQ(reading.defaultAction, L"");

    // Hooked before the update, or the event could pass unheard. The bar is read again only after
    // the event has arrived, as a screen reader would do it.
    testing::WinEventRecorder events;
    ASSERT_TRUE(events.hooked());
    dialogs.update(id, L"Downloading update... 60%", 0.6);
    ASSERT_TRUE(events.waitFor(EVENT_OBJECT_VALUECHANGE, bar));
    reading = testing::read(bar);
    EXPECT_EQ(reading.value, L"60%");
    EXPECT_EQ(reading.name, L"Downloading update... 60%");
}

TEST_F(DialogStackTest, InHighContrastTheCardActionsAndProgressBarTakeTheSystemColours) {
    testing::FakeSystemColors system;
    // The order matters: the flag is set first, refresh() then makes the palette take it up, and
    // only after that is the dialog opened and painted.
    system.highContrast = true;
    Palette::refresh();
    DialogSpec spec;
    spec.body = L"Downloading update...";
    spec.progress = 0.5;
    spec.actions.push_back({L"CANCEL", Brand::mono(12, Brand::muted), {}});
    spec.actions.push_back({L"HIDE", Brand::mono(12, Brand::accent), {}});
    dialogs.open(std::move(spec));
    const HWND dialog = dialogs.topWindow();
    const HWND cancel = ::GetDlgItem(dialog, 1);  // focused: the dialog gives it the keyboard
    const HWND hide = ::GetDlgItem(dialog, 2);
    const HWND bar = ::GetDlgItem(dialog, 3);
    // Takes a point in the control's own coordinates, by value since MapWindowPoints overwrites
    // it, and reads it from a fresh picture of the whole dialog. The point may lie outside the
    // control.
    const auto at = [&](HWND control, POINT point) {
        ::MapWindowPoints(control, dialog, &point, 1);
        return testing::Picture(dialog).at(point.x, point.y);
    };
    RECT barBox{};
    ::GetClientRect(bar, &barBox);
    // Each probe names the system colour its pixel must show. The card is probed 5 pixels below
    // the bar, outside that control; x = 0 and y = 0 hit an outline, and (3, 3) the face inside
    // it. CANCEL has the focus as the first action, so its face takes the highlight colour while
    // HIDE keeps the button colour.
    const struct {
        const char* what;
        HWND control;
        POINT at;
        int color;
    } probes[] = {
        {"card", bar, {0, barBox.bottom + 5}, COLOR_WINDOW},
        {"progress bar's outline", bar, {barBox.right / 2, 0}, COLOR_WINDOWTEXT},
        {"action's face", hide, {3, 3}, COLOR_BTNFACE},
        {"action's outline", hide, {0, 18}, COLOR_BTNTEXT},
        {"focused action's face", cancel, {3, 3}, COLOR_HIGHLIGHT},
        {"focused action's outline", cancel, {0, 18}, COLOR_BTNTEXT},
    };
    for (const auto& probe : probes) {
        EXPECT_TRUE(isNear(at(probe.control, probe.at), system[probe.color], 2))
            << probe.what << std::hex << ": " << at(probe.control, probe.at);
    }
}

}  // namespace
}  // namespace lumivo
