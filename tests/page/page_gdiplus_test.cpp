#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "page_fixture.h"
#include "ui/brand.h"
#include "ui/dpi.h"
#include "ui/gdiplus_session.h"
#include "ui/home_page_layout.h"
#include "ui/logo_image.h"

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
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const win32::UniqueDc dc(CreateCompatibleDC(nullptr));
    const win32::UniqueBitmap bitmap(
        CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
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

// GDI+ lives only as long as what draws with it: closing the page, its last user, shuts GDI+
// down with the logo already gone, and the next page starts GDI+ again with a logo of its own.
class PageGdiplus : public PageFixture {};

TEST_F(PageGdiplus, TheLogoGoesBeforeGdiplusShutsDownAndTheNextPageDrawsItsOwn) {
    ASSERT_TRUE(std::filesystem::exists(logoPath())) << "copied beside the executable";
    ASSERT_FALSE(GdiplusSession::running());
    for (int round = 0; round < 2; ++round) {
        openPage();
        const RECT logo = page_layout::kLogo;
        EXPECT_GT(amberPixelsOfLogo(page->window()),
                  (logo.right - logo.left) * (logo.bottom - logo.top) / 3)
            << "page " << round;

        closePage();
        EXPECT_FALSE(GdiplusSession::running()) << "page " << round;
        EXPECT_EQ(GdiplusSession::liveObjects(), 0) << "page " << round;
        const GdiplusSession::LifetimeFaults faults = GdiplusSession::takeLifetimeFaults();
        EXPECT_EQ(faults.count, 0) << "page " << round << ": " << faults.last;
    }
}

}  // namespace
}  // namespace lumivo::testing
