#pragma once

#include "core/path.h"

namespace lumivo::platform {

// The user's temporary folder as the system names it (on Windows GetTempPathW: TMP, TEMP,
// USERPROFILE, the Windows folder), whether or not it exists: a Temp folder that was deleted,
// or a RAM disk that is gone, is created again by whoever needs it, rather than failing
// everything that merely asks where it is. Throws std::runtime_error when the system names none.
Path temporaryFolder();

}  // namespace lumivo::platform
