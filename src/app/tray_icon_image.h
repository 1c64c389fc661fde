#pragma once

#include <windows.h>

#include <filesystem>

#include "win32/unique_handle.h"

namespace lumivo {

// The tray's picture at the small-icon size for `dpi`, drawn from the PNG file, or taken from
// the executable's own icon when the file is missing or unreadable. Throws std::runtime_error
// when neither is available.
win32::UniqueIcon loadTrayImage(const std::filesystem::path& pngFile, UINT dpi);

}  // namespace lumivo
