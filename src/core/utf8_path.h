#pragma once

#include <string_view>

#include "core/path.h"

namespace lumivo {

// A path from UTF-8 text, as settings and the UI hold file names; the reverse of pathText().
inline Path utf8Path(std::string_view text) { return Path(text); }

}  // namespace lumivo
