#pragma once

#include <string_view>

#include "core/i18n/locale_formats.h"

namespace lumivo::win32 {

// Windows' own way for `languageCode` ("de", "pt-BR") to write days and times and to start its
// weeks; the catalog's where Windows does not know the language.
LocaleFormats windowsLocaleFormats(std::string_view languageCode);

}  // namespace lumivo::win32
