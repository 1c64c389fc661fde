#pragma once

#include <string>

#include "core/path.h"

namespace lumivo {

// A path as UTF-8 text, for messages and for the settings that hold file names. A name that is
// not well-formed UTF-16 keeps a U+FFFD in place of what cannot be written.
std::string pathText(const Path& path);

}  // namespace lumivo
