#pragma once

#include <string>
#include <string_view>

namespace lumivo::win32 {

// The text in capitals as the language writes them ("ü" becomes "Ü", Cyrillic too); the text
// as it is where Windows does not know the language.
std::wstring upperCaseIn(std::wstring_view text, std::string_view languageCode);

}  // namespace lumivo::win32
