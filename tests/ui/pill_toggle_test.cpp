/*
 * Drives a real pill control inside the host window with window messages, and checks both what it
 * asks for and what it paints. The fixture's callback records requests without writing them back,
 * so asking and changing stay apart: the value moves when a test calls setValue. Looks are judged
 * by single pixels of a picture of the window, which ties the probe points to the pill's size and
 * to 96 DPI. Since a change of value slides, tests of the new look pump messages until it has
 * arrived, unless animations are switched off first.
 */
#include "ui/widgets/pill_toggle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "support/fake_system_colors.h"
#include "ui/brand.h"
#include "ui/ui_fixture.h"
#include "win32/message_pump.h"

namespace lumivo {
namespace {

using namespace std::chrono_literals;
using testing::isNear;
using win32::testing::pumpFor;
using win32::testing::pumpUntil;

// Probe points of the 64 x 28 pill at 96 DPI.
constexpr POINT kTrack{32, 2};      // above the knob and the label
constexpr POINT kKnobAtOff{5, 14};  // inside the knob at the left end, clear of "ON"
constexpr POINT kKnobAtOn{59, 14};  // inside the knob at the right end, clear of "OFF"
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

class PillToggleTest : public testing::UiTest {
protected:
    PillToggleTest() {
        // 84 - 20 by 48 - 20 gives the 64 x 28 that the probe points are measured on; move them
        // together with this size.
        pill.place({20, 20, 84, 48}, 96);
        pill.onChanged = [this](bool requested) { requests.push_back(requested); };
    }

    // Takes a new picture at each call. The pixel has no alpha byte, so exact comparisons mask the
    // brand colour with 0xFFFFFF first.
    std::uint32_t pixel(POINT at) const { return testing::Picture(pill.window()).at(at.x, at.y); }
    // Both points are read from one picture, so they describe the same moment. Track colour and
    // knob must both have arrived, which a slide still under way does not satisfy.
    bool showsOn() const {
        const testing::Picture picture(pill.window());
        return picture.at(kTrack.x, kTrack.y) == (Brand::accent & 0xFFFFFF) &&
               isNear(picture.at(kKnobAtOn.x, kKnobAtOn.y), kWhite, 2);
    }

    // Starts off. The host comes from the base class and is therefore ready before this member is
    // built.
    PillToggle pill{{host.window(), 3, false}};
    std::vector<bool> requests;
};

TEST_F(PillToggleTest, AClickAsksForTheOtherValueAndDoesNotFlipThePill) {
    for (const bool value : {false, true}) {
        pill.setValue(value);
        // Clears the first round's request: round one leaves {true}, round two must give just
        // {false}.
        requests.clear();
        testing::clickAt(pill.window(), {32, 14});
        EXPECT_EQ(requests, std::vector<bool>{!value});
        EXPECT_EQ(pill.value(), value);
    }
}

TEST_F(PillToggleTest, SpaceAsksLikeAClickButAutoRepeatDoesNot) {
    ::SendMessageW(pill.window(), WM_KEYDOWN, VK_SPACE, 1);
    ::SendMessageW(pill.window(), WM_KEYDOWN, VK_SPACE, 1 | (1 << 30));  // held down
    // Bit 30 in the second message says the key was already down, so two key-down messages make
    // one request.
    EXPECT_EQ(requests, std::vector<bool>{true});
    EXPECT_FALSE(pill.value());
}

TEST_F(PillToggleTest, AskingNeedsPressAndReleaseOnThePillWhileEnabled) {
    ::SendMessageW(pill.window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(pill.window(), WM_LBUTTONUP, 0, MAKELPARAM(200, 10));
    // x = 200 lies beyond the 64-wide pill, although the release is still delivered to the pill's
    // window.
    EXPECT_TRUE(requests.empty()) << "released outside";

    pill.setEnabled(false);
    // Sent messages reach a disabled window too, so the control itself has to ignore them.
    testing::clickAt(pill.window(), {32, 14});
    ::SendMessageW(pill.window(), WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_TRUE(requests.empty()) << "disabled";
}

TEST_F(PillToggleTest, DrawsTheOffAndOnLooks) {
    EXPECT_EQ(pixel(kTrack), Brand::pillOffTrack & 0xFFFFFF);
    // Row 0 is the border; the track probe sits two rows further in.
    EXPECT_EQ(pixel({32, 0}), Brand::pillOffBorder & 0xFFFFFF);
    EXPECT_TRUE(isNear(pixel(kKnobAtOff), kWhite, 2));

    pill.setValue(true);
    ASSERT_TRUE(pumpUntil([&] { return showsOn(); }));
    EXPECT_EQ(pixel({32, 0}), Brand::pillOnBorder & 0xFFFFFF);
    EXPECT_EQ(pixel(kKnobAtOff), Brand::accent & 0xFFFFFF) << "the knob has left";
}

TEST_F(PillToggleTest, ALockedPillDoesNotLookLikeOneAClickWouldFlip) {
    pill.setEnabled(false);
    // The tolerance is 60 here and 2 where looks must match: a locked pill has to differ clearly,
    // not by a shade.
    EXPECT_FALSE(isNear(pixel(kKnobAtOff), kWhite, 60)) << std::hex << pixel(kKnobAtOff);
    EXPECT_FALSE(isNear(pixel(kTrack), Brand::pillOffTrack, 60)) << std::hex << pixel(kTrack);

    testing::FakeSystemColors system;
    system.highContrast = true;
    // Comes after the high contrast flag is set and before the redraw, so that the pill is painted
    // with the new palette.
    ASSERT_TRUE(Palette::refresh());
    ::RedrawWindow(pill.window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(isNear(pixel(kKnobAtOff), system[COLOR_GRAYTEXT], 2))
        << "the system's gray text: " << std::hex << pixel(kKnobAtOff);

    pill.setEnabled(true);
    EXPECT_TRUE(isNear(pixel(kKnobAtOff), system[COLOR_WINDOWTEXT], 2))
        << "unlocked again: " << std::hex << pixel(kKnobAtOff);
}

TEST_F(PillToggleTest, SetValueAnimatesForAbout160msAndEndsExactlyInTheNewState) {
    // Taken before setValue, so the measured time covers the whole slide.
    const auto start = std::chrono::steady_clock::now();
    pill.setValue(true);
    // Read before messages are pumped: the first picture must still show the off look.
    EXPECT_EQ(pixel(kTrack), Brand::pillOffTrack & 0xFFFFFF) << "starts where it was";
    EXPECT_TRUE(isNear(pixel(kKnobAtOff), kWhite, 2));

    // The slide has a floor of 160 ms, checked next, and a ceiling of 2 s from this wait.
    ASSERT_TRUE(pumpUntil([&] { return showsOn(); }, 2s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 160ms) << "no jump to the end";
    pumpFor(100ms);
    EXPECT_TRUE(showsOn()) << "and stays there";

    pill.setValue(false);
    ASSERT_TRUE(pumpUntil([&] { return pixel(kTrack) == (Brand::pillOffTrack & 0xFFFFFF); }, 2s));
    EXPECT_TRUE(isNear(pixel(kKnobAtOff), kWhite, 2));
}

// Windows' "Show animations" switched off for the scope, as the user would in Settings.
class AnimationsOff {
public:
    AnimationsOff() {
        ::SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &_was, 0);
        // The value travels in the pointer argument itself, so nullptr means FALSE. The final 0
        // neither saves the setting to the user's profile nor broadcasts the change.
        _set = ::SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, nullptr, 0) != FALSE;
    }
    ~AnimationsOff() {
        ::SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0,
                                reinterpret_cast<void*>(static_cast<INT_PTR>(_was)), 0);
    }
    // A copy would restore the setting a second time, possibly while another scope still needs it
    // off.
    AnimationsOff(const AnimationsOff&) = delete;
    AnimationsOff& operator=(const AnimationsOff&) = delete;
    bool set() const { return _set; }

private:
    // Stays TRUE if the setting cannot be read, so the destructor then switches animations on.
    BOOL _was = TRUE;
    bool _set = false;
};

TEST_F(PillToggleTest, WithoutAnimationsSetValueJumpsToTheNewState) {
    // Has to exist before setValue and until the last check, because its destructor brings the
    // animations back.
    const AnimationsOff animationsOff;
    ASSERT_TRUE(animationsOff.set());
    pill.setValue(true);
    EXPECT_TRUE(showsOn()) << "at once, before any frame of a slide";
    pill.setValue(false);
    EXPECT_EQ(pixel(kTrack), Brand::pillOffTrack & 0xFFFFFF);
    EXPECT_TRUE(isNear(pixel(kKnobAtOff), kWhite, 2));
}

}  // namespace
}  // namespace lumivo
