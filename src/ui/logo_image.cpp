#include "ui/logo_image.h"

#include <exception>

#include "win32/executable_path.h"

namespace lumivo {

std::filesystem::path logoPath() {
    return win32::executablePath().parent_path() / "assets" / "logo.png";
}

LogoImage::Read::Read() {
    std::filesystem::path file;
    try {
        file = logoPath();
    } catch (const std::exception&) {
        return;
    }
    image.emplace(file.c_str());
    if ((*image)->GetLastStatus() != Gdiplus::Ok || (*image)->GetWidth() == 0) image.reset();
}

Gdiplus::Image* LogoImage::get() {
    if (!_read) _read.emplace();
    return _read->image ? _read->image->get() : nullptr;
}

}  // namespace lumivo
