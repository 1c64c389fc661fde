#pragma once

#include <string>
#include <string_view>

#include "core/i18n/catalog_data.h"

namespace lumivo {

// The face the page's texts use in `language`: the brand's monospace face where it has the
// script's glyphs, and otherwise the first installed face of those Windows ships for the script
// (then those Linux test machines have), so that no text shows as boxes.
std::wstring scriptFaceFor(const catalog::Language& language);

// The face for `text` in `language`: the language's, unless the text holds a script that face
// cannot write (a language's own name in the Language dialog, a program's name), whose face it is
// then.
std::wstring scriptFaceFor(std::wstring_view text, const catalog::Language& language);

}  // namespace lumivo
