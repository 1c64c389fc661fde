#include <gtest/gtest.h>

#include <chrono>

#include "ui/brand.h"
#include "ui/dialogs/dialog_stack.h"
#include "ui/onboarding_dialog.h"
#include "ui/ui_fixture.h"
#include "ui/widgets/flat_button.h"
#include "ui/widgets/num_field.h"
#include "ui/widgets/pill_toggle.h"
#include "win32/message_pump.h"
#include "win32/unique_handle.h"

namespace lumivo {
namespace {

using namespace std::chrono_literals;
using win32::LiveGdiObjects;

// Creates one of everything, paints it on screen and through WM_PRINT, animates, opens and
// closes dialogs, and destroys it all again.
void exerciseWidgets(HWND host) {
    FlatButton button({host, 1, L"TURN ON", {Brand::accent, std::nullopt, Brand::mono(11)}});
    button.place({20, 20, 200, 52}, 96);
    FlatButton disabled({host, 2, L"START", {0x1FF0A202, Brand::accent, Brand::mono(8)}});
    disabled.place({20, 60, 100, 82}, 96);
    disabled.setEnabled(false);
    NumField field({host, 3, L"20"});
    field.place({20, 90, 92, 118}, 96);
    field.setEnabled(false);
    PillToggle pill({host, 4, false});
    pill.place({20, 130, 84, 158}, 96);
    pill.setValue(true);

    DialogStack dialogs(host);
    DialogSpec notice;
    notice.body = L"Task timer finished.";
    notice.actions.push_back({L"OK", Brand::mono(12, Brand::accent), {}});
    dialogs.open(std::move(notice));
    showOnboardingDialog(dialogs, {}, {});
    ::RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    testing::Picture{host};
    win32::testing::pumpFor(250ms);

    const HWND top = dialogs.topWindow();
    dialogs.closeTop();
    EXPECT_TRUE(win32::testing::pumpUntil([&] { return !::IsWindow(top); }));
    // The other dialog goes with the stack.
}

class GdiLeakTest : public testing::UiTest {};

TEST_F(GdiLeakTest, WidgetsAndDialogsGiveBackEveryGdiObject) {
    exerciseWidgets(host.window());  // the font cache keeps the fonts it made here
    const long start = LiveGdiObjects::count();
    for (int round = 0; round < 3; ++round) exerciseWidgets(host.window());
    EXPECT_EQ(LiveGdiObjects::count(), start);
}

}  // namespace
}  // namespace lumivo
