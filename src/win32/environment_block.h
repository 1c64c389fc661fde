#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lumivo::win32 {

// This process's environment with `additions` (UTF-8 names and values) put in, replacing
// variables of the same name (ignoring case), as the block that CreateProcessW takes with
// CREATE_UNICODE_ENVIRONMENT: "NAME=value" entries sorted by name ignoring case, each ended by a
// zero, and one more zero at the end.
std::wstring environmentBlockWith(
    const std::vector<std::pair<std::string, std::string>>& additions);

}  // namespace lumivo::win32
