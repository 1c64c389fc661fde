#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/i18n/catalog_data.h"

namespace lumivo {

// The language Lumivo speaks: the one the setting names, or else the first of Windows' preferred
// UI languages (best first, "de-AT") that the catalog holds exactly or without its region
// ("de"), or else English.
const catalog::Language& chosenLanguage(std::string_view setting,
                                        std::span<const std::string> windowsLanguages);

}  // namespace lumivo
