/*
 * Drives a real button window with messages, counts the clicks that come out of onClick, and reads
 * its pixels back. The fixture's button serves every test but the one that destroys its button
 * from inside the handler. A table of gestures puts mouse, keyboard and BM_CLICK through the same
 * two checks, enabled and then disabled. Messages are sent rather than posted where the tests call
 * SendMessageW, so their effect can be checked on the next line.
 */
#include "ui/widgets/flat_button.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/brand.h"
#include "ui/ui_fixture.h"

namespace lumivo {
namespace {

using testing::isNear;

const ButtonLook kAccentLook{Brand::accent, std::nullopt,
                             Brand::mono(11, Brand::onAccent, Brand::bold)};
const ButtonLook kLinkLook{std::nullopt, std::nullopt, Brand::mono(14, Brand::accent, Brand::bold)};

class FlatButtonTest : public testing::UiTest {
protected:
    // At 96 DPI this makes the button 160 by 32 pixels: (10, 10) is inside it and x = 400 is well
    // outside.
    FlatButtonTest() {
        button.place({20, 20, 180, 52}, 96);
        button.onClick = [this] { ++clicks; };
    }

    FlatButton button{{host.window(), 5, L"TURN ON", kAccentLook}};
    int clicks = 0;
};

struct Gesture {
    const char* name;
    std::function<void(HWND)> perform;
};

// Space is a key down and a key up, while Enter is a key down alone, so Enter has to click without
// waiting for the release.
const Gesture kGestures[] = {
    {"BM_CLICK", [](HWND b) { ::SendMessageW(b, BM_CLICK, 0, 0); }},
    {"mouse",
     [](HWND b) {
         testing::clickAt(b, {10, 10});
     }},
    {"Space",
     [](HWND b) {
         ::SendMessageW(b, WM_KEYDOWN, VK_SPACE, 1);
         ::SendMessageW(b, WM_KEYUP, VK_SPACE, 1);
     }},
    {"Enter", [](HWND b) { ::SendMessageW(b, WM_KEYDOWN, VK_RETURN, 1); }},
};

TEST_F(FlatButtonTest, EveryWayOfPressingClicksOnceUnlessDisabled) {
    for (const Gesture& gesture : kGestures) {
        // The previous gesture left the button disabled, so each round enables it again. The count
        // is not reset before the disabled press: it must still be 1 afterwards.
        button.setEnabled(true);
        clicks = 0;
        gesture.perform(button.window());
        EXPECT_EQ(clicks, 1) << gesture.name;

        button.setEnabled(false);
        gesture.perform(button.window());
        EXPECT_EQ(clicks, 1) << gesture.name << " on a disabled button";
    }
}

TEST_F(FlatButtonTest, APressReleasedOutsideTheButtonIsNoClick) {
    ::SendMessageW(button.window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(button.window(), WM_LBUTTONUP, 0, MAKELPARAM(400, 10));
    EXPECT_EQ(clicks, 0);
}

TEST_F(FlatButtonTest, AClickMayDestroyTheButton) {
    auto doomed =
        std::make_unique<FlatButton>(FlatButton::CreateArgs{host.window(), 6, L"QUIT", kLinkLook});
    doomed->place({20, 60, 80, 82}, 96);
    // The handle is copied first because doomed is null by the time the window is checked.
    const HWND window = doomed->window();
    // This destroys the button, and the onClick it holds, while the click is still being handled.
    // The button's code must not touch its own members after calling onClick.
    doomed->onClick = [&] { doomed.reset(); };
    testing::clickAt(window, {5, 5});
    EXPECT_EQ(doomed, nullptr);
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(FlatButtonTest, KeepsItsLabelAsWindowTextAndSizesToIt) {
    wchar_t text[32]{};
    ::GetWindowTextW(button.window(), text, 32);
    EXPECT_STREQ(text, L"TURN ON");

    const int before = button.naturalWidth96();
    button.setLabel(L"TURN OFF NOW");
    EXPECT_GT(button.naturalWidth96(), before);
}

TEST_F(FlatButtonTest, DrawsItsFillAndDimsTheLabelWhenDisabled) {
    EXPECT_TRUE(isNear(testing::Picture(button.window()).at(3, 3), Brand::accent));

    // The link look has no fill, so a pixel in the accent colour can only come from the label.
    // With the accent fill the scan below would match even without any text.
    button.setLook(kLinkLook);
    const auto hasLabelColour = [&] {
        const testing::Picture picture(button.window());
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // One pixel is enough, and the wide tolerance of 24 allows for smoothed glyph
                // edges.
                if (isNear(picture.at(x, y), Brand::accent, 24)) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(hasLabelColour());
    button.setEnabled(false);
    EXPECT_FALSE(hasLabelColour()) << "a disabled label is drawn faded";
}

}  // namespace
}  // namespace lumivo
