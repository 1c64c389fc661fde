#include <cstdlib>
#include <stdexcept>

#include "user_folders.h"

namespace lumivo::platform {

namespace {

// An environment variable that names a folder; an empty value names none.
std::optional<Path> folderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return Path(value);
}

}  // namespace

std::optional<Path> userProfileFolder() { return folderFromEnvironment("USERPROFILE"); }

Path applicationSupportFolder() {
    // The XDG base-directory rules: a relative XDG_DATA_HOME is to be ignored.
    if (auto data = folderFromEnvironment("XDG_DATA_HOME"); data && data->is_absolute()) {
        return *data;
    }
    if (auto home = folderFromEnvironment("HOME")) return *home / ".local" / "share";
    throw std::runtime_error("Cannot find the application-support folder: HOME is not set");
}

}  // namespace lumivo::platform
