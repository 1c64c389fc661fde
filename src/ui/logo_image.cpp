#include "ui/logo_image.h"

#include <memory>
#include <vector>

namespace lumivo {

namespace {

std::filesystem::path executableFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::unique_ptr<Gdiplus::Image> loadLogo() {
    auto image = std::make_unique<Gdiplus::Image>(logoPath().c_str());
    if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) return nullptr;
    return image;
}

}  // namespace

std::filesystem::path logoPath() { return executableFolder() / "assets" / "logo.png"; }

Gdiplus::Image* logoImage() {
    static const std::unique_ptr<Gdiplus::Image> logo = loadLogo();
    return logo.get();
}

}  // namespace lumivo
