#pragma once

#include "core/path.h"

namespace lumivo::win32 {

// Windows' system folder (GetSystemDirectoryW), where the programs Lumivo starts are named from:
// a name alone would be looked for first beside Lumivo, often in Downloads. Throws
// std::runtime_error with Windows' error code when Windows does not say.
Path systemFolder();

}  // namespace lumivo::win32
