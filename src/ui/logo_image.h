#pragma once

#include <filesystem>
#include <optional>

#include "ui/gdiplus_object.h"
#include "ui/gdiplus_session.h"

namespace lumivo {

// "assets/logo.png" beside the running executable.
std::filesystem::path logoPath();

// The page's logo, read when made. It keeps GDI+ started for as long as it holds the picture,
// so the picture is always disposed of before GDI+ can shut down.
class LogoImage {
public:
    LogoImage();

    // nullptr when the file is missing or unreadable, so that callers keep their layout with an
    // empty box.
    Gdiplus::Image* get() { return _image ? _image->get() : nullptr; }

private:
    GdiplusSession _gdiplus;  // first: it ends after the picture is gone
    std::optional<GdiplusObject<Gdiplus::Image>> _image;
};

}  // namespace lumivo
