#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "page_fixture.h"
#include "ui/alpha_pixels.h"
#include "ui/brand.h"
#include "ui/dpi.h"
#include "ui/font_cache.h"
#include "ui/home_page_layout.h"
#include "ui/logo_image.h"
#include "win32/unique_handle.h"

namespace lumivo::testing {
namespace {

bool nearAccent(std::uint32_t bgr) {
    const int r = (bgr >> 16) & 0xFF;
    const int g = (bgr >> 8) & 0xFF;
    const int b = bgr & 0xFF;
    return std::abs(r - 0xF0) <= 24 && std::abs(g - 0xA2) <= 24 && std::abs(b - 0x02) <= 24;
}

// How many pixels of the logo's box show the logo's amber when the page prints itself.
int amberPixelsOfLogo(HWND page) {
    RECT client{};
    GetClientRect(page, &client);
    void* bits = nullptr;
    const win32::UniqueDc dc(CreateCompatibleDC(nullptr));
    const win32::UniqueBitmap bitmap = topDownBitmap({client.right, client.bottom}, &bits);
    const HGDIOBJ previous = SelectObject(dc.get(), bitmap.get());
    SendMessageW(page, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
    GdiFlush();
    SelectObject(dc.get(), previous);

    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    const RECT logo = scaleTo(page_layout::kLogo, dpiOf(page));
    int amber = 0;
    for (int y = logo.top; y < logo.bottom; ++y) {
        for (int x = logo.left; x < logo.right; ++x)
            amber += nearAccent(pixels[y * client.right + x]);
    }
    return amber;
}

// The logo comes from the executable's own bitmaps, drawn with GDI alone: no imaging library is
// loaded to show it, and a closed page leaves no bitmap behind.
class PageLogo : public PageFixture {};

TEST_F(PageLogo, EachPageDrawsTheLogoWithoutGdiplusAndLeavesNothingBehind) {
    FontCache::shared().clear();
    const long before = win32::LiveGdiObjects::count();
    for (int round = 0; round < 2; ++round) {
        openPage();
        const RECT logo = page_layout::kLogo;
        EXPECT_GT(amberPixelsOfLogo(page->window()),
                  (logo.right - logo.left) * (logo.bottom - logo.top) / 3)
            << "page " << round;
        closePage();
        FontCache::shared().clear();
        EXPECT_EQ(win32::LiveGdiObjects::count(), before) << "page " << round;
    }
    EXPECT_EQ(GetModuleHandleW(L"gdiplus.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleW(L"windowscodecs.dll"), nullptr);
}

// The build makes a bitmap for each size the logo's box takes from 100 % to 300 %: a change of
// the box that the build did not follow would have the logo scaled at run time.
TEST(LogoBitmaps, EveryUsualScaleHasABitmapOfTheBoxsExactSize) {
    for (const UINT dpi : {96u, 120u, 144u, 168u, 192u, 216u, 240u, 288u}) {
        const RECT box = scaleTo(page_layout::kLogo, dpi);
        const SIZE wanted{box.right - box.left, box.bottom - box.top};
        const SIZE made = LogoImage::bitmapSizeFor(wanted);
        EXPECT_EQ(made.cx, wanted.cx) << dpi;
        EXPECT_EQ(made.cy, wanted.cy) << dpi;
    }
}

}  // namespace
}  // namespace lumivo::testing
