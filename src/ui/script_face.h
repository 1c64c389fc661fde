#pragma once

#include <string>

#include "core/i18n/catalog_data.h"

namespace lumivo {

// The face the page's texts use in `language`: the brand's monospace face where it has the
// script's glyphs, and otherwise the first installed face of those Windows ships for the script
// (then those Linux test machines have), so that no text shows as boxes.
std::wstring scriptFaceFor(const catalog::Language& language);

}  // namespace lumivo
