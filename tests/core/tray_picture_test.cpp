#include "core/session/tray_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace lumivo::testing {
namespace {

constexpr std::array kStates{GlanceState::off, GlanceState::on, GlanceState::onByRule,
                             GlanceState::paused};
constexpr std::array kSizes{16, 20, 24, 32};  // the small icon at 100 % to 200 %

std::uint32_t alpha(std::uint32_t pixel) { return pixel >> 24; }
std::uint32_t rgb(std::uint32_t pixel) { return pixel & 0xFFFFFF; }

// What lies at a point given as a share of the size: a colour at full strength, or nothing.
struct Probe {
    double x, y;
    std::optional<std::uint32_t TrayColors::*> colour;  // none: transparent
};

// Points that tell each picture from the others, on every taskbar and at every size.
TEST(TrayPicture, EachStateHasItsOwnShapeAtEverySize) {
    const struct {
        GlanceState state;
        std::vector<Probe> probes;
    } cases[] = {
        {GlanceState::off,
         {{0.5, 0.72, &TrayColors::ink},
          {0.5, 0.26, {}},
          {0.5, 0.5, {}},
          {0.3, 0.5, {}},
          {0.8, 0.8, {}}}},
        {GlanceState::on,
         {{0.5, 0.26, &TrayColors::accent},
          {0.3, 0.5, &TrayColors::accent},
          {0.5, 0.5, {}},
          {0.8, 0.8, {}}}},
        {GlanceState::onByRule,
         {{0.3, 0.5, &TrayColors::accent}, {0.5, 0.5, {}}, {0.8, 0.8, &TrayColors::ink}}},
        {GlanceState::paused,
         {{0.5, 0.26, &TrayColors::accent},
          {0.5, 0.72, &TrayColors::accent},
          {0.5, 0.5, {}},
          {0.3, 0.5, {}},
          {0.8, 0.8, {}}}},
    };
    for (const TrayColors& colors : {TrayColors::forDarkTaskbar(), TrayColors::forLightTaskbar()}) {
        for (const int size : kSizes) {
            for (const auto& c : cases) {
                const TrayPicture picture = drawTrayPicture(c.state, colors, size);
                ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(size * size));
                for (const Probe& probe : c.probes) {
                    SCOPED_TRACE(::testing::Message()
                                 << "state " << static_cast<int>(c.state) << ", size " << size
                                 << ", ink " << std::hex << colors.ink << ", at " << probe.x << ","
                                 << probe.y);
                    const std::uint32_t pixel = picture.at(static_cast<int>(probe.x * size),
                                                           static_cast<int>(probe.y * size));
                    if (!probe.colour) {
                        EXPECT_EQ(alpha(pixel), 0u);
                    } else {
                        EXPECT_EQ(alpha(pixel), 255u);
                        EXPECT_EQ(rgb(pixel), colors.**probe.colour);
                    }
                }
            }
        }
    }
}

// A colour-blind user, or high contrast with one colour for all, still tells them apart: any two
// states differ in where they are drawn, not only in what colour.
TEST(TrayPicture, AnyTwoStatesDifferInShapeNotOnlyInColour) {
    const TrayColors oneColour = TrayColors::highContrast(0xFFFFFF);
    for (const int size : kSizes) {
        for (std::size_t a = 0; a < kStates.size(); ++a) {
            for (std::size_t b = a + 1; b < kStates.size(); ++b) {
                const TrayPicture first = drawTrayPicture(kStates[a], oneColour, size);
                const TrayPicture second = drawTrayPicture(kStates[b], oneColour, size);
                int differing = 0;
                for (std::size_t i = 0; i < first.pixels.size(); ++i) {
                    differing +=
                        (alpha(first.pixels[i]) >= 128) != (alpha(second.pixels[i]) >= 128);
                }
                EXPECT_GE(differing, size) << "states " << a << " and " << b << " at " << size;
            }
        }
    }
}

// Premultiplied: no channel exceeds the alpha, and an edge pixel is a lighter share of the same
// colour, never a colour of its own.
TEST(TrayPicture, EdgesAreSmoothedInTheShapesOwnColour) {
    const TrayColors colors = TrayColors::forLightTaskbar();
    const TrayPicture picture = drawTrayPicture(GlanceState::off, colors, 20);
    int partial = 0;
    for (const std::uint32_t pixel : picture.pixels) {
        const std::uint32_t a = alpha(pixel);
        for (const int shift : {16, 8, 0}) EXPECT_LE(pixel >> shift & 0xFF, a);
        if (a == 0 || a == 255) continue;
        ++partial;
        for (const int shift : {16, 8, 0}) {
            const double expected = (colors.ink >> shift & 0xFF) * a / 255.0;
            EXPECT_NEAR(static_cast<double>(pixel >> shift & 0xFF), expected, 1.0);
        }
    }
    EXPECT_GT(partial, 0) << "the outline's curve is anti-aliased";
}

}  // namespace
}  // namespace lumivo::testing
