// The real window in high contrast: told by the messages Windows sends when the setting or the
// system colours change, it paints its controls in the system colours and goes back to the
// brand's when high contrast is off, without a restart. Wine cannot switch high contrast
// (SPI_SETHIGHCONTRAST fails), so the setting and the colours come from a stand-in; the
// messages, the repaint and the pixels on screen are real.
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "support/fake_system_colors.h"
#include "support/picture.h"
#include "ui/brand.h"
#include "ui/home_page_ids.h"

namespace lumivo::testing {
namespace {

namespace ids = page_ids;
using win32::testing::pumpUntil;

constexpr std::uint32_t kWhite = 0xFFFFFF;

// Points of a control, from its top left corner, in device pixels at 96 DPI.
struct Probe {
    const char* what;
    int control;
    POINT at;
    std::uint32_t brand;    // 0xRRGGBB
    int highContrastColor;  // COLOR_*
};

const Probe kProbes[] = {
    {"power button's face", ids::kPowerButton, {3, 3}, Brand::accent, COLOR_BTNFACE},
    {"power button's outline", ids::kPowerButton, {0, 16}, Brand::accent, COLOR_BTNTEXT},
    {"switch's track", ids::kStartWithWindowsToggle, {32, 2}, Brand::pillOffTrack, COLOR_WINDOW},
    {"switch's outline",
     ids::kStartWithWindowsToggle,
     {32, 0},
     Brand::pillOffBorder,
     COLOR_WINDOWTEXT},
    {"switch's knob", ids::kStartWithWindowsToggle, {5, 14}, kWhite, COLOR_WINDOWTEXT},
    {"field's outline", ids::kNudgeField, {36, 0}, Brand::border, COLOR_WINDOWTEXT},
    {"field's face", ids::kNudgeField, {36, 1}, Brand::panel, COLOR_WINDOW},
    {"QUIT's outline", ids::kQuitButton, {0, 12}, Brand::panel, COLOR_BTNTEXT},
};

class HighContrastTest : public ShellTest {
protected:
    HWND page() const { return GetWindow(window, GW_CHILD); }

    std::uint32_t pixel(const Picture& picture, const Probe& probe) const {
        POINT at = probe.at;
        MapWindowPoints(GetDlgItem(page(), probe.control), page(), &at, 1);
        return picture.at(at.x, at.y);
    }

    // Waits until the screen shows every probe in its expected colour.
    bool screenShows(bool highContrast) {
        return pumpUntil([&] {
            const Picture screen = Picture::fromScreen(page());
            for (const Probe& probe : kProbes) {
                const std::uint32_t wanted =
                    highContrast ? system[probe.highContrastColor] : (probe.brand & 0xFFFFFF);
                if (!isNear(pixel(screen, probe), wanted, 2)) return false;
            }
            return true;
        });
    }

    void expectEveryProbe(bool highContrast) {
        const Picture screen = Picture::fromScreen(page());
        for (const Probe& probe : kProbes) {
            const std::uint32_t wanted =
                highContrast ? system[probe.highContrastColor] : (probe.brand & 0xFFFFFF);
            EXPECT_TRUE(isNear(pixel(screen, probe), wanted, 2))
                << probe.what << std::hex << ": " << pixel(screen, probe) << " not " << wanted;
        }
    }

    FakeSystemColors system;
};

TEST_F(HighContrastTest, ControlsFollowHighContrastAndTheSystemColoursWithoutARestart) {
    startShell();
    ASSERT_TRUE(screenShows(false)) << "the brand's colours at start";

    system.highContrast = true;
    SendMessageW(window, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    if (!screenShows(true)) expectEveryProbe(true);

    // A new colour scheme while high contrast stays on.
    system.colors[COLOR_BTNFACE] = 0x400020;
    system.colors[COLOR_WINDOW] = 0x000030;
    SendMessageW(window, WM_SYSCOLORCHANGE, 0, 0);
    if (!screenShows(true)) expectEveryProbe(true);

    system.highContrast = false;
    SendMessageW(window, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    if (!screenShows(false)) expectEveryProbe(false);
}

}  // namespace
}  // namespace lumivo::testing
