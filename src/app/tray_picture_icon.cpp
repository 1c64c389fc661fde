#include "app/tray_picture_icon.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "ui/palette.h"
#include "win32/taskbar_theme.h"

namespace lumivo {

namespace {

[[noreturn]] void throwLastError(const char* step) {
    throw std::runtime_error(std::string(step) + " (" + std::to_string(GetLastError()) + ")");
}

// A 32-bit top-down DIB holding the picture's premultiplied pixels as they are.
win32::UniqueBitmap colourBitmapOf(const TrayPicture& picture) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = picture.size;
    header.bV5Height = -picture.size;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    win32::UniqueBitmap bitmap(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header),
                                                DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) throwLastError("Cannot create the tray picture's bitmap");
    std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof picture.pixels[0]);
    return bitmap;
}

win32::UniqueIcon iconOf(const TrayPicture& picture) {
    const win32::UniqueBitmap colour = colourBitmapOf(picture);
    // With an alpha channel in the colour bitmap the mask is not looked at, but must be there.
    const win32::UniqueBitmap mask(CreateBitmap(picture.size, picture.size, 1, 1, nullptr));
    if (!mask) throwLastError("Cannot create the tray picture's mask");
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour.get();
    info.hbmMask = mask.get();
    win32::UniqueIcon icon(CreateIconIndirect(&info));
    if (!icon) throwLastError("Cannot create the tray icon");
    return icon;
}

}  // namespace

TrayColors trayColorsNow() {
    const Palette& palette = Palette::active();
    if (palette.highContrast) return TrayColors::highContrast(palette.textPrimary & 0xFFFFFF);
    return win32::taskbarUsesLightTheme() ? TrayColors::forLightTaskbar()
                                          : TrayColors::forDarkTaskbar();
}

win32::UniqueIcon trayIconFor(GlanceState state, UINT dpi) {
    const int size = GetSystemMetricsForDpi(SM_CXSMICON, dpi);
    return iconOf(drawTrayPicture(state, trayColorsNow(), size));
}

}  // namespace lumivo
