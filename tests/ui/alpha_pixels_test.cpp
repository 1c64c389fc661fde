// The pixels the painter blends for its round shapes and translucent fills.
#include "ui/alpha_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace lumivo {
namespace {

// A pixel and the 0xAARRGGBB value it should hold, its colour channels already scaled by its
// alpha.
struct Expected {
    int x;
    int y;
    std::uint32_t premultiplied;
};

// The list in pixels does not own its elements: the copies that the parameterised test makes point
// at arrays that live as long as kShapes.
struct ShapeCase {
    const char* name;
    SIZE size;
    float radius;
    std::uint32_t fill;
    std::uint32_t outline;
    std::initializer_list<Expected> pixels;
};

// Rounding of coverage may move a channel by one step.
bool withinOneStep(std::uint32_t a, std::uint32_t b) {
    // Channels are compared one by one, alpha included: 0x00FF and 0x0100 are one apart as numbers
    // but far apart as colours.
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > 1) {
            return false;
        }
    }
    return true;
}

// Fill and outline are plain ARGB, the expected pixels premultiplied: 0x80FF4000 has alpha 128, so
// red 255 becomes 128 (0x80) and green 64 becomes 32 (0x20), which gives 0x80802000. A white
// outline of alpha 128 over opaque black comes out as opaque grey, 0xFF808080.
const ShapeCase kShapes[] = {
    {"SquareCornersFillEveryPixel",
     {4, 3},
     0,
     0xFF102030,
     0,
     {{0, 0, 0xFF102030}, {3, 2, 0xFF102030}}},
    {"TranslucentColoursArePremultiplied", {2, 2}, 0, 0x80FF4000, 0, {{1, 1, 0x80802000}}},
    {"ARoundCornerLeavesTheCornerPixelOutAndTheMiddleFull",
     {10, 10},
     5,
     0xFF00FF00,
     0,
     {{0, 0, 0x00000000}, {9, 9, 0x00000000}, {5, 5, 0xFF00FF00}, {5, 1, 0xFF00FF00}}},
    {"TheOutlineTakesTheEdgePixelsAndTheFillTheRest",
     {6, 6},
     0,
     0xFF0000FF,
     0xFFFFFFFF,
     {{0, 3, 0xFFFFFFFF},
      {5, 2, 0xFFFFFFFF},
      {3, 0, 0xFFFFFFFF},
      {1, 1, 0xFF0000FF},
      {3, 3, 0xFF0000FF}}},
    {"AnOutlineAloneLeavesTheInsideClear",
     {6, 6},
     0,
     0,
     0xFFFFFFFF,
     {{0, 0, 0xFFFFFFFF}, {2, 3, 0x00000000}}},
    {"ATranslucentOutlineLiesOverTheFill",
     {4, 4},
     0,
     0xFF000000,
     0x80FFFFFF,
     {{0, 0, 0xFF808080}, {1, 1, 0xFF000000}}},
    {"ARadiusBeyondHalfTheHeightMakesAPill",
     {20, 10},
     50,
     0xFFFFFFFF,
     0,
     {{0, 0, 0x00000000}, {19, 9, 0x00000000}, {10, 0, 0xFFFFFFFF}, {10, 9, 0xFFFFFFFF}}},
};

class RoundRectPixels : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RoundRectPixels, Paints) {
    const ShapeCase& c = GetParam();
    const AlphaPixels shape = roundRectPixels(c.size, c.radius, c.fill, c.outline);
    // An ASSERT, since the indexing below relies on a full block of width times height pixels,
    // stored row by row.
    ASSERT_EQ(shape.pixels.size(), static_cast<std::size_t>(c.size.cx * c.size.cy));
    for (const Expected& e : c.pixels) {
        const std::uint32_t got = shape.pixels[static_cast<std::size_t>(e.y * c.size.cx + e.x)];
        EXPECT_TRUE(withinOneStep(got, e.premultiplied))
            << "(" << e.x << ", " << e.y << "): " << std::hex << got << " not " << e.premultiplied;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RoundRectPixels, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RoundRectPixels, CornersShadeFromOutsideToInsideWithoutSteps) {
    const AlphaPixels shape = roundRectPixels({16, 16}, 8, 0xFFFFFFFF, 0);
    // Along the diagonal of a circle's corner the alpha only grows, and passes through half.
    int previous = -1;
    bool partial = false;
    // Radius 8 turns the 16 x 16 square into a circle, and the eight steps lead from the corner
    // pixel to (7, 7), beside the centre. Starting previous at -1 lets a first alpha of 0 pass;
    // after the loop it holds the alpha at (7, 7), which must be full.
    for (int i = 0; i < 8; ++i) {
        const int alpha =
            static_cast<int>(shape.pixels[static_cast<std::size_t>(i * 16 + i)] >> 24);
        EXPECT_GE(alpha, previous) << i;
        partial = partial || (alpha > 0 && alpha < 255);
        previous = alpha;
    }
    EXPECT_TRUE(partial) << "the edge is anti-aliased";
    EXPECT_EQ(previous, 255);
}

}  // namespace
}  // namespace lumivo
