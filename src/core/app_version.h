#pragma once

#include <string>
#include <string_view>

namespace lumivo {

// The running release. Everything that names it derives from this one constant, so a release
// changes it in one place: the update check's comparison, the "User-Agent" of update requests
// and the update offer's "You have …" line.
constexpr std::string_view kAppVersion = "1.5.3";
// The build of that release, named in crash reports ("lumivo@1.5.3+153"); changes with it.
constexpr std::string_view kAppBuild = "153";

// "Lumivo/1.5.3": sent with every update request.
inline std::string updateUserAgent() { return "Lumivo/" + std::string(kAppVersion); }

}  // namespace lumivo
