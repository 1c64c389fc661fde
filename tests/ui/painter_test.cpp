/*
 * Paints into a bitmap in memory and reads single pixels back, so that drawing is judged by what
 * lands on the surface. Canvas supplies both the device context and the pixels; each drawing test
 * first lays down white, so that a pixel nothing else touched is known, then paints and compares.
 * The measuring tests need only a bare memory DC. The last two tests turn to the font cache, which
 * is shared by the whole process, and judge it by font handles and by the number of live GDI
 * objects.
 */
#include "ui/painter.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/brand.h"
#include "ui/font_cache.h"
#include "ui/ui_fixture.h"
#include "win32/unique_handle.h"

namespace lumivo {
namespace {

using testing::isNear;

// Opaque white to paint with. Canvas::at drops the alpha byte, so comparisons use 0xFFFFFF
// instead.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// A 32-bit bitmap to paint on and read back.
class Canvas {
public:
    explicit Canvas(SIZE size) : _size(size) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = size.cx;
        // A negative height makes the bitmap top-down: row 0 is the top one, as at() assumes. At
        // 32 bits a pixel the rows have no padding either, so y * width + x finds the pixel.
        info.bmiHeader.biHeight = -size.cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        _bitmap.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        _pixels = static_cast<std::uint32_t*>(bits);
        _previous = ::SelectObject(_dc.get(), _bitmap.get());
    }
    // GDI does not delete a bitmap that is still selected into a DC. Members go in reverse order,
    // _bitmap before _dc, so the old bitmap has to be put back here first.
    ~Canvas() { ::SelectObject(_dc.get(), _previous); }

    HDC dc() const { return _dc.get(); }
    // GDI may batch drawing calls, so they are flushed before the memory is read directly. The
    // point must lie inside the bitmap; nothing checks it. The top byte is masked off, leaving
    // 0xRRGGBB.
    std::uint32_t at(int x, int y) const {
        ::GdiFlush();
        return _pixels[y * _size.cx + x] & 0xFFFFFF;
    }

private:
    SIZE _size;
    win32::UniqueDc _dc{::CreateCompatibleDC(nullptr)};
    win32::UniqueBitmap _bitmap;
    std::uint32_t* _pixels = nullptr;
    HGDIOBJ _previous = nullptr;
};

TEST(Painter, FillsWithPaletteColoursAndBlendsTranslucentOnes) {
    Canvas canvas({40, 20});
    Painter painter(canvas.dc(), 96);
    painter.fill({0, 0, 40, 20}, kWhite);
    painter.fill({0, 0, 20, 20}, Brand::accent);
    painter.fill({20, 0, 40, 20}, 0x80000000);  // black at 50 %

    EXPECT_EQ(canvas.at(5, 5), Brand::accent & 0xFFFFFF) << "ARGB must not come out as BGR";
    // Alpha 0x80 is 128 of 255, which leaves 127 of 255 of the white: 0x7F in each channel, give
    // or take rounding.
    EXPECT_TRUE(isNear(canvas.at(30, 5), 0xFF7F7F7F, 2)) << std::hex << canvas.at(30, 5);
}

TEST(Painter, ScalesEdgesSoThatNeighboursStillTouch) {
    // Only arithmetic on the DPI is asked for here, so no DC is needed.
    const Painter painter(nullptr, 144);
    EXPECT_EQ(painter.px(1), 2);  // 1.5 rounds away from zero, as MulDiv does
    // At 144 DPI the shared edge 5 becomes 7.5 and rounds to 8 in both rectangles, so there is
    // neither gap nor overlap. The far edge 11 becomes 16.5 and rounds to 17.
    const RECT left = painter.scaled({0, 0, 5, 10});
    const RECT right = painter.scaled({5, 0, 11, 10});
    EXPECT_EQ(left.right, right.left);
    EXPECT_EQ(right.right, 17);
}

TEST(Painter, FrameIsOneDevicePixelInsideTheRectangle) {
    Canvas canvas({40, 40});
    Painter painter(canvas.dc(), 192);
    painter.fill({0, 0, 20, 20}, kWhite);
    painter.frame({2, 2, 18, 18}, Brand::border);  // 4..36 at 192 DPI

    const std::uint32_t border = Brand::border & 0xFFFFFF;
    EXPECT_EQ(canvas.at(4, 20), border);
    // Right and bottom edges are exclusive: 18 scales to 36, so the last column and row of the
    // frame are 35.
    EXPECT_EQ(canvas.at(35, 20), border);
    EXPECT_EQ(canvas.at(20, 4), border);
    EXPECT_EQ(canvas.at(20, 35), border);
    EXPECT_EQ(canvas.at(5, 20), 0xFFFFFFu) << "two pixels wide at 2x";
    EXPECT_EQ(canvas.at(3, 20), 0xFFFFFFu) << "outside the rectangle";
}

TEST(Painter, RoundRectKeepsItsOutlineInsideAndItsCornersOpen) {
    Canvas canvas({64, 28});
    Painter painter(canvas.dc(), 96);
    painter.fill({0, 0, 64, 28}, kWhite);
    // A radius of half the height turns both ends into half circles, the shape of a pill.
    painter.roundRect({0, 0, 64, 28}, 14, Brand::accent, Brand::pillOnBorder);

    EXPECT_EQ(canvas.at(32, 14), Brand::accent & 0xFFFFFF);
    EXPECT_EQ(canvas.at(32, 0), Brand::pillOnBorder & 0xFFFFFF) << "top edge is the outline";
    EXPECT_EQ(canvas.at(32, 27), Brand::pillOnBorder & 0xFFFFFF) << "bottom edge stays inside";
    EXPECT_EQ(canvas.at(0, 0), 0xFFFFFFu) << "the corner is round";
    EXPECT_EQ(canvas.at(63, 27), 0xFFFFFFu);
}

TEST(Painter, BackBufferReachesTheTargetOnlyWhenItGoesAway) {
    Canvas canvas({10, 10});
    Painter(canvas.dc(), 96).fill({0, 0, 10, 10}, kWhite);
    {
        // The inner scope matters: the buffer is copied to the canvas when it is destroyed, so the
        // canvas is still white inside the braces and changed after them.
        BackBuffer buffer(canvas.dc(), {0, 0, 10, 10});
        Painter(buffer.dc(), 96).fill({0, 0, 10, 10}, Brand::danger);
        EXPECT_EQ(canvas.at(5, 5), 0xFFFFFFu);
    }
    EXPECT_EQ(canvas.at(5, 5), Brand::danger & 0xFFFFFF);

    {
        BackBuffer half(canvas.dc(), {0, 0, 10, 10}, 128);
        Painter(half.dc(), 96).fill({0, 0, 5, 10}, 0xFF000000);
    }
    // Black at 128 of 255 leaves about half of each channel of the danger colour. Only the left
    // five columns were painted in the buffer, so x = 7 must keep the full colour.
    EXPECT_TRUE(isNear(canvas.at(2, 5), 0xFF7F3535, 3)) << std::hex << canvas.at(2, 5);
    EXPECT_EQ(canvas.at(7, 5), Brand::danger & 0xFFFFFF) << "what was not painted stays";
}

TEST(Painter, MeasuresInDesignUnitsAtEveryDpi) {
    const win32::UniqueDc dc(::CreateCompatibleDC(nullptr));
    const TextStyle style = Brand::mono(12);
    const SIZE at96 = Painter(dc.get(), 96).measure96(L"TURN ON", style);
    const SIZE at192 = Painter(dc.get(), 192).measure96(L"TURN ON", style);
    EXPECT_GT(at96.cx, 7 * 5);
    // Glyph widths are rounded to whole pixels at each DPI, so the two sizes may differ slightly
    // once they are back in design units.
    EXPECT_NEAR(at192.cx, at96.cx, 2);
    EXPECT_NEAR(at192.cy, at96.cy, 2);

    const Painter painter(dc.get(), 96);
    const int oneLine = painter.paragraphHeight96(L"stay lit", style, 300);
    EXPECT_EQ(oneLine, at96.cy);
    EXPECT_GE(painter.paragraphHeight96(L"stay lit stay unlocked stay lit", style, 80), 3 * oneLine)
        << "wrapped at the width";
}

// Lines are the style's line height apart, whatever the font's own spacing: 1.15 times the size
// by default, 1.0 where a row sets it.
TEST(Painter, ParagraphLinesAreTheLineHeightApart) {
    const win32::UniqueDc dc(::CreateCompatibleDC(nullptr));
    // 10 times 1.15 is 11.5, given as 12 for one line, yet two lines give 23 and not 24: the
    // height must not be built by adding up lines already rounded to whole units.
    const struct {
        float lineHeight;
        UINT dpi;
        int oneLine96;
        int twoLines96;
    } cases[] = {
        {1.15f, 96, 12, 23},
        {1.0f, 96, 10, 20},
        {1.15f, 144, 12, 23},
        {1.0f, 144, 10, 20},
    };
    for (const auto& c : cases) {
        const TextStyle style = Brand::mono(10).withHeight(c.lineHeight);
        const Painter painter(dc.get(), c.dpi);
        // The width of 13 characters in a fixed-width font. The 22 characters of the joined text
        // cannot fit on one line, and two are enough.
        const int narrow96 = painter.measure96(L"stay unlocked", style).cx;
        EXPECT_EQ(painter.paragraphHeight96(L"stay lit", style, 300), c.oneLine96)
            << c.lineHeight << " at " << c.dpi;
        EXPECT_EQ(painter.paragraphHeight96(L"stay lit\nstay unlocked", style, 300), c.twoLines96)
            << c.lineHeight << " at " << c.dpi;
        EXPECT_EQ(painter.paragraphHeight96(L"stay lit stay unlocked", style, narrow96),
                  c.twoLines96)
            << "wrapped once; " << c.lineHeight << " at " << c.dpi;
    }
}

TEST(Painter, PaintsParagraphLinesTheLineHeightApart) {
    const struct {
        float lineHeight;
        // The text is 20 device pixels high: times 1.15 that is 23, times 1.0 it is 20.
        int advancePx;  // 10 px text at 192 DPI
    } cases[] = {{1.15f, 23}, {1.0f, 20}};
    for (const auto& c : cases) {
        Canvas canvas({80, 80});
        Painter painter(canvas.dc(), 192);
        painter.fill({0, 0, 40, 40}, kWhite);
        painter.paragraph({0, 0, 40, 40}, L"X\nX",
                          Brand::mono(10, 0xFF000000).withHeight(c.lineHeight));

        std::vector<int> inkTops;  // where each run of rows with ink begins
        bool inkAbove = false;
        // Looks for rows with ink from the top down; a row starts a run when the one above had
        // none. Both lines hold the same letter, so the distance between their tops is the line
        // advance, whatever space the font leaves above it.
        for (int y = 0; y < 80; ++y) {
            bool ink = false;
            for (int x = 0; x < 40; ++x) ink = ink || canvas.at(x, y) != 0xFFFFFFu;
            if (ink && !inkAbove) inkTops.push_back(y);
            inkAbove = ink;
        }
        ASSERT_EQ(inkTops.size(), 2u) << c.lineHeight;
        EXPECT_EQ(inkTops[1] - inkTops[0], c.advancePx) << c.lineHeight;
    }
}

TEST(FontCache, MakesEachFontOnceAndSizesItInLogicalPixels) {
    FontCache& fonts = FontCache::shared();
    const HFONT normal = fonts.font(Brand::mono(12), 96);
    EXPECT_EQ(fonts.font(Brand::mono(12, Brand::accent), 96), normal) << "colour is not a font";
    EXPECT_NE(fonts.font(Brand::mono(12, {}, Brand::bold), 96), normal);

    LOGFONTW at96{};
    LOGFONTW at144{};
    ::GetObjectW(normal, sizeof at96, &at96);
    ::GetObjectW(fonts.font(Brand::mono(12), 144), sizeof at144, &at144);
    // A negative lfHeight asks for the em height, a positive one for the cell height. At 144 DPI,
    // 12 becomes 18.
    EXPECT_EQ(at96.lfHeight, -12) << "12 px em, as the style means";
    EXPECT_EQ(at144.lfHeight, -18);
    EXPECT_STREQ(at96.lfFaceName, L"Consolas");
}

// Hidden, the page lets the cache's fonts go; what a control holds stays, and is the font every
// later paint gets, so the system never realises the same font twice.
TEST(FontCache, AFontAControlHoldsOutlivesClearAndIsHandedOutAgain) {
    FontCache& fonts = FontCache::shared();
    // Fonts left by earlier tests have to go before the count is taken, or the second clear would
    // free them too and spoil the comparison.
    fonts.clear();
    const long before = win32::LiveGdiObjects::count();
    const FontCache::SharedFont held = fonts.share(Brand::mono(13), 96);
    fonts.font(Brand::mono(14), 96);
    fonts.clear();
    EXPECT_EQ(win32::LiveGdiObjects::count(), before + 1) << "only the held font is left";
    // The same handle comes back and the count stays put, so the cache found the held font again
    // instead of making a second one.
    EXPECT_EQ(fonts.font(Brand::mono(13), 96), held->get());
    EXPECT_EQ(win32::LiveGdiObjects::count(), before + 1);
}

}  // namespace
}  // namespace lumivo
