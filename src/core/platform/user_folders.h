#pragma once

#include <optional>

#include "core/path.h"

namespace lumivo::platform {

// The "USERPROFILE" environment variable, when it is set.
std::optional<Path> userProfileFolder();

// The per-user application-support folder (on Windows the roaming application-data folder).
// Throws std::runtime_error when the platform cannot name one.
Path applicationSupportFolder();

}  // namespace lumivo::platform
