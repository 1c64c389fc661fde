#pragma once

#include <filesystem>

#include "ui/gdiplus.h"

namespace lumivo {

// "assets/logo.png" beside the running executable.
std::filesystem::path logoPath();

// The logo, loaded once on first use; nullptr when the file is missing or unreadable, so that
// callers keep their layout with an empty box. Needs a live GdiplusSession.
Gdiplus::Image* logoImage();

}  // namespace lumivo
