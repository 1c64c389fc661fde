#pragma once

#include <filesystem>

namespace lumivo::win32 {

// The full path of the running executable as Windows resolved it, however long it is.
// Throws std::runtime_error when Windows cannot tell.
std::filesystem::path executablePath();

}  // namespace lumivo::win32
