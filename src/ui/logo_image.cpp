#include "ui/logo_image.h"

#include <memory>

#include "win32/executable_path.h"

namespace lumivo {

namespace {

std::unique_ptr<Gdiplus::Image> loadLogo() {
    std::unique_ptr<Gdiplus::Image> image;
    try {
        image = std::make_unique<Gdiplus::Image>(logoPath().c_str());
    } catch (const std::exception&) {
        return nullptr;
    }
    if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) return nullptr;
    return image;
}

}  // namespace

std::filesystem::path logoPath() {
    return win32::executablePath().parent_path() / "assets" / "logo.png";
}

Gdiplus::Image* logoImage() {
    static const std::unique_ptr<Gdiplus::Image> logo = loadLogo();
    return logo.get();
}

}  // namespace lumivo
