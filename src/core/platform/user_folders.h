#pragma once

#include <filesystem>
#include <optional>

namespace lumivo::platform {

// The "USERPROFILE" environment variable, when it is set.
std::optional<std::filesystem::path> userProfileFolder();

// The per-user application-support folder (on Windows the roaming application-data folder).
// Throws std::runtime_error when the platform cannot name one.
std::filesystem::path applicationSupportFolder();

}  // namespace lumivo::platform
