#pragma once

#include "core/path.h"

namespace lumivo::win32 {

// The full path of the running executable as Windows resolved it, however long it is.
// Throws std::runtime_error when Windows cannot tell.
Path executablePath();

}  // namespace lumivo::win32
