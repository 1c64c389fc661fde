/*
 * Produces a small icon for a given DPI by trying two sources in turn. loadTrayImage() turns the
 * DPI into a pixel size, asks for the scaled PNG, then for the executable's icon resource, and
 * throws when both come back empty. Both sources report failure as an empty handle, which is what
 * lets the next step run.
 */
#include "app/tray_icon_image.h"

#include <stdexcept>
#include <string>

#include "app/resource.h"
#include "ui/gdiplus_object.h"
#include "ui/gdiplus_session.h"

namespace lumivo {

namespace {

// Scaled by GDI+ with a high-quality filter: the 256-pixel logo stays crisp at 16 to 32 pixels.
win32::UniqueIcon iconFromPng(const std::filesystem::path& pngFile, int size) {
    // Declared first so that it ends last, after the GDI+ objects below that need it. The finished
    // HICON is a plain Windows handle and outlives it.
    const GdiplusSession gdiplus;
    GdiplusObject<Gdiplus::Bitmap> source(pngFile.c_str());
    if (source->GetLastStatus() != Gdiplus::Ok) return {};
    GdiplusObject<Gdiplus::Bitmap> scaled(size, size, PixelFormat32bppARGB);
    {
        // The block ends the canvas before GetHICON() reads the bitmap it draws on.
        GdiplusObject<Gdiplus::Graphics> canvas(scaled.get());
        canvas->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        canvas->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
        // Copies the picture's alpha as it is instead of blending it with the empty bitmap.
        canvas->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        if (canvas->DrawImage(source.get(), Gdiplus::Rect(0, 0, size, size)) != Gdiplus::Ok) {
            return {};
        }
    }
    HICON icon = nullptr;
    if (scaled->GetHICON(&icon) != Gdiplus::Ok) return {};
    return win32::UniqueIcon(icon);
}

win32::UniqueIcon iconFromResource(int size) {
    return win32::UniqueIcon(static_cast<HICON>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_LUMIVO), IMAGE_ICON, size, size, 0)));
}

}  // namespace

win32::UniqueIcon loadTrayImage(const std::filesystem::path& pngFile, UINT dpi) {
    // For example 16 pixels at 96 DPI and 32 at 192.
    const int size = GetSystemMetricsForDpi(SM_CXSMICON, dpi);
    if (auto icon = iconFromPng(pngFile, size)) return icon;
    if (auto icon = iconFromResource(size)) return icon;
    throw std::runtime_error("Cannot load the tray icon (" + std::to_string(GetLastError()) + ")");
}

}  // namespace lumivo
