/*
 * Lays out buttons, number fields and pills in their various looks on the shared host window, then
 * compares a printed picture of that window with the one on screen. The constructor builds and
 * places the controls through three small helpers, which keep them alive in the fixture's vectors.
 * An environment variable can hold the window open at several points and also adds the dialogs,
 * which are left out of the comparison because they open after it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ui/brand.h"
#include "ui/dialogs/dialog_stack.h"
#include "ui/onboarding_dialog.h"
#include "ui/ui_fixture.h"
#include "ui/widgets/flat_button.h"
#include "ui/widgets/num_field.h"
#include "ui/widgets/pill_toggle.h"
#include "win32/message_pump.h"

namespace lumivo {
namespace {

using namespace std::chrono_literals;

// Every look of every control on one page-sized window. With LUMIVO_UI_GALLERY_HOLD_MS set, the
// window stays up that long, before and again after a dialog opens, for a screenshot.
class WidgetGallery : public testing::UiTest {
protected:
    WidgetGallery() {
        const TextStyle mini = Brand::mono(8, {}, Brand::bold);
        addButton({16, 16, 364, 48}, L"TURN ON",
                  {Brand::accent, {}, Brand::mono(11, Brand::onAccent, Brand::bold)});
        addButton({16, 56, 364, 88}, L"TURN OFF",
                  {Brand::danger, {}, Brand::mono(11, Brand::onDanger, Brand::bold)});
        addButton({16, 100, 96, 122}, L"FILLED",
                  {Brand::accent, {}, Brand::mono(8, Brand::onAccent, Brand::bold)});
        addButton({104, 100, 184, 122}, L"ACCENT",
                  {0x1FF0A202, Brand::accent, Brand::mono(8, Brand::accent, Brand::bold)});
        addButton({192, 100, 272, 122}, L"MUTED",
                  {Brand::panelInset, Brand::border, Brand::mono(8, Brand::muted, Brand::bold)});
        addButton({280, 100, 364, 122}, L"PLAIN", {Brand::panelInset, Brand::border, mini});
        // addButton returns the new button so that it can be locked right after it is placed.
        addButton({16, 130, 96, 152}, L"DISABLED",
                  {0x1FF0A202, Brand::accent, Brand::mono(8, Brand::accent, Brand::bold)})
            ->setEnabled(false);
        addButton({104, 130, 184, 152}, L"OFF", {Brand::panelInset, Brand::border, mini})
            ->setEnabled(false);
        addButton({16, 164, 70, 186}, L"QUIT", {{}, {}, Brand::mono(8, Brand::muted, Brand::bold)});
        addButton({78, 164, 150, 186}, L"UPDATE",
                  {{}, {}, Brand::mono(8, Brand::accent, Brand::bold)});

        addField({16, 200, 88, 228}, L"20", true);
        // Thirteen digits in a field 72 wide show how text that is too long is handled.
        addField({96, 200, 168, 228}, L"1234567890123", true);
        addField({176, 200, 248, 228}, L"20", false);

        addPill({16, 240, 80, 268}, false);
        addPill({96, 240, 160, 268}, true);
    }

    FlatButton* addButton(RECT bounds, const wchar_t* label, ButtonLook look) {
        // The size is read before the push, so ids run 100, 101, 102 and so on.
        buttons.push_back(std::make_unique<FlatButton>(FlatButton::CreateArgs{
            host.window(), static_cast<int>(100 + buttons.size()), label, look}));
        buttons.back()->place(bounds, 96);
        // Stays valid while the vector grows: growth moves the owning pointers, not the buttons.
        return buttons.back().get();
    }
    void addField(RECT bounds, const wchar_t* text, bool enabled) {
        fields.push_back(
            std::make_unique<NumField>(NumField::CreateArgs{host.window(), 200, text}));
        // Bounds are taken at 96 DPI, as for the other controls.
        fields.back()->place(bounds, 96);
        fields.back()->setEnabled(enabled);
    }
    void addPill(RECT bounds, bool value) {
        pills.push_back(
            std::make_unique<PillToggle>(PillToggle::CreateArgs{host.window(), 300, value}));
        pills.back()->place(bounds, 96);
    }

    // Does nothing without the variable. It pumps messages instead of sleeping, so the window goes
    // on painting while it is held; text that is not a number counts as 0 ms.
    static void holdForScreenshot() {
        if (const char* ms = std::getenv("LUMIVO_UI_GALLERY_HOLD_MS")) {
            win32::testing::pumpFor(std::chrono::milliseconds(std::atoi(ms)));
        }
    }

    // These vectors are destroyed before the base class's members, so the controls go while GDI+
    // is still up.
    std::vector<std::unique_ptr<FlatButton>> buttons;
    std::vector<std::unique_ptr<NumField>> fields;
    std::vector<std::unique_ptr<PillToggle>> pills;
};

// The barrier pictures the page through WM_PRINT: that must look like the page on screen.
TEST_F(WidgetGallery, PrintsWhatItShowsOnScreen) {
    ::SetFocus(host.window());  // no caret blinking in a field
    ::RedrawWindow(host.window(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Lets paint messages that are still queued run before the two pictures are taken.
    win32::testing::pumpFor(100ms);
    holdForScreenshot();

    // Both pictures are taken back to back with no pumping in between, so that nothing on the page
    // changes from one to the other.
    const testing::Picture printed(host.window());
    const testing::Picture shown = testing::Picture::fromScreen(host.window());
    // Pixels are compared by position, which makes no sense between pictures of different widths.
    ASSERT_EQ(printed.width(), shown.width());
    // Wine's GDI+ rounds a few corner pixels of round shapes differently at other origins.
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // Adds 1 for a pixel that is more than 8 off, and 0 otherwise.
            differing += !testing::isNear(printed.at(x, y), shown.at(x, y), 8);
        }
    }
    // At 96 DPI the host has 380 x 620 = 235,600 pixels, so 100 allows less than 0.05 percent to
    // differ.
    EXPECT_LE(differing, 100);

    // Dialogs over the page, for the screenshot only: the dialog tests check them.
    if (!std::getenv("LUMIVO_UI_GALLERY_HOLD_MS")) return;
    // Created after the comparison, so that no dialog covers the page in either picture.
    DialogStack dialogs(host.window());
    showOnboardingDialog(dialogs, {}, {});
    holdForScreenshot();
    DialogSpec notice;
    notice.body = L"Battery below 20%. Lumivo turned off.";
    notice.actions.push_back({L"OK", Brand::mono(12, Brand::accent), {}});
    // Opened on the same stack without closing the onboarding dialog first.
    dialogs.open(std::move(notice));
    holdForScreenshot();
}

}  // namespace
}  // namespace lumivo
