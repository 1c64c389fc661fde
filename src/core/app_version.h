#pragma once

#include <string>
#include <string_view>

#include "core/app_version_numbers.h"

namespace lumivo {

// The running release: the update check's comparison, the "User-Agent" of update requests and
// the update offer's "You have …" line.
constexpr std::string_view kAppVersion = LUMIVO_VERSION_TEXT;
// The build of that release, named in crash reports ("lumivo@1.5.3+153").
constexpr std::string_view kAppBuild = LUMIVO_BUILD_TEXT;

// "Lumivo/1.5.3": sent with every update request.
inline std::string updateUserAgent() { return "Lumivo/" + std::string(kAppVersion); }

}  // namespace lumivo
