#pragma once

#include <string>
#include <vector>

namespace lumivo::win32 {

// The user's preferred display languages, best first, as names ("de-DE"); empty when Windows
// cannot say.
std::vector<std::string> preferredUiLanguages();

}  // namespace lumivo::win32
