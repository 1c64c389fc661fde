/*
 * Reads the logo once, at construction, and keeps it only when it loaded with a width above zero,
 * so the rest can treat a held picture as drawable.
 */
#include "ui/logo_image.h"

#include <exception>

#include "win32/executable_path.h"

namespace lumivo {

std::filesystem::path logoPath() {
    return win32::executablePath().parent_path() / "assets" / "logo.png";
}

LogoImage::LogoImage() {
    std::filesystem::path file;
    try {
        file = logoPath();
    } catch (const std::exception&) {
        return;
    }
    _image.emplace(file.c_str());
    // GDI+ reports a bad file through the status, not by throwing, so it is asked here.
    if ((*_image)->GetLastStatus() != Gdiplus::Ok || (*_image)->GetWidth() == 0) _image.reset();
}

}  // namespace lumivo
