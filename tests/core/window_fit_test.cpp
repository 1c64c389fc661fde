#include "core/window_fit.h"

#include <gtest/gtest.h>

#include <optional>

namespace lumivo {
namespace {

// The page's designed client area and what Wine's title bar and borders add to it at each DPI.
constexpr ScreenSize kClient96{380, 620};

ScreenSize frameAt(unsigned dpi) {
    switch (dpi) {
        case 120:
            return {6, 30};
        case 144:
            return {6, 34};
        case 168:
            return {6, 39};
        case 192:
            return {6, 43};
        default:
            return {6, 25};
    }
}

constexpr ScreenRect k1280x900{0, 0, 1280, 900};
constexpr ScreenRect k1366x768{0, 0, 1366, 768};

TEST(WindowFit, PageScaleIsTheMonitorsUnlessTheWindowWouldNotFitTheWorkArea) {
    const struct {
        const char* screen;
        unsigned dpi;
        ScreenRect workArea;
        unsigned pageDpi;
        ScreenRect window;
    } cases[] = {
        // Where the window fits, it keeps its size and is centred.
        {"1280x900 at 100 %", 96, k1280x900, 96, {447, 127, 833, 772}},
        {"1280x900 at 125 %", 120, k1280x900, 120, {399, 47, 880, 852}},
        // Too tall: the largest scale whose window, title bar to footer, fits.
        {"1280x900 at 150 %", 144, k1280x900, 134, {372, 0, 908, 899}},
        {"1280x900 at 175 %", 168, k1280x900, 133, {374, 1, 906, 899}},
        {"1280x900 at 200 %", 192, k1280x900, 132, {375, 2, 904, 898}},
        {"1366x768 at 100 %", 96, k1366x768, 96, {490, 61, 876, 706}},
        {"1366x768 at 125 %", 120, k1366x768, 114, {454, 1, 911, 767}},
        // Exactly the height the 150 % window needs, and one pixel less.
        {"576x964 at 150 %", 144, {0, 0, 576, 964}, 144, {0, 0, 576, 964}},
        {"576x963 at 150 %", 144, {0, 0, 576, 963}, 143, {2, 2, 574, 960}},
        // Too narrow rather than too tall.
        {"500x2000 at 200 %", 192, {0, 0, 500, 2000}, 124, {1, 578, 498, 1422}},
        // A taskbar at the top, and a second monitor left of the first.
        {"taskbar on top", 144, {0, 40, 1280, 900}, 127, {385, 43, 894, 897}},
        {"monitor at the left", 144, {-1920, 0, 0, 1040}, 144, {-1248, 38, -672, 1002}},
        // Smaller than the 100 % layout: the page keeps it, with the title bar on screen.
        {"800x600 at 100 %", 96, {0, 0, 800, 600}, 96, {207, 0, 593, 645}},
        {"800x600 at 150 %", 144, {0, 0, 800, 600}, 96, {207, 0, 593, 654}},
        {"300x500 at 100 %", 96, {100, 50, 400, 550}, 96, {100, 50, 486, 695}},
        // A monitor below 96 DPI is never enlarged to the 100 % layout.
        {"320x240 at 72 DPI", 72, {0, 0, 320, 240}, 72, {14, 0, 305, 490}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const WindowFit fit = fitWindow({c.dpi, c.workArea, kClient96, frameAt(c.dpi)});
        EXPECT_EQ(fit.pageDpi, c.pageDpi);
        EXPECT_EQ(fit.window, c.window);
    }
}

TEST(WindowFit, RefittedWindowStaysCentredOnWhereItWasAndInsideTheWorkArea) {
    const struct {
        const char* situation;
        unsigned dpi;
        ScreenRect workArea;
        ScreenRect around;
        ScreenRect window;
    } cases[] = {
        {"left where it was", 96, k1280x900, {100, 200, 486, 845}, {100, 200, 486, 845}},
        {"dragged half off screen", 96, k1280x900, {1000, 500, 1386, 1145}, {894, 255, 1280, 900}},
        {"above the top", 96, k1280x900, {-50, -100, 336, 545}, {0, 0, 386, 645}},
        // A suggested rectangle for the new DPI that would not fit: shrunk about its centre.
        {"suggested too tall", 144, k1280x900, {100, 100, 676, 1064}, {120, 1, 656, 900}},
        {"taskbar grew to 100 px",
         96,
         {0, 0, 1280, 800},
         {447, 127, 833, 772},
         {447, 127, 833, 772}},
        {"taskbar grew to 300 px", 96, {0, 0, 1280, 600}, {447, 127, 833, 772}, {447, 0, 833, 645}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        const WindowFit fit = fitWindow({c.dpi, c.workArea, kClient96, frameAt(c.dpi)}, c.around);
        EXPECT_EQ(fit.window, c.window);
    }
}

}  // namespace
}  // namespace lumivo
