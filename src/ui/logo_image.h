#pragma once

#include <filesystem>
#include <optional>

#include "ui/gdiplus_object.h"
#include "ui/gdiplus_session.h"

namespace lumivo {

// "assets/logo.png" beside the running executable.
std::filesystem::path logoPath();

// The page's logo, read when it is first painted and let go while the window is hidden. It
// keeps GDI+ started for as long as it holds the picture, so the picture is always disposed of
// before GDI+ can shut down.
class LogoImage {
public:
    // nullptr when the file is missing or unreadable, so that callers keep their layout with an
    // empty box. Reads the file on the first call, and on the first after release().
    Gdiplus::Image* get();
    // Lets go of the picture, and of GDI+ unless something else holds it.
    void release() { _read.reset(); }

private:
    struct Read {
        Read();
        GdiplusSession gdiplus;  // first: it ends after the picture is gone
        std::optional<GdiplusObject<Gdiplus::Image>> image;
    };
    std::optional<Read> _read;
};

}  // namespace lumivo
