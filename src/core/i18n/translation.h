#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "core/i18n/catalog_data.h"

namespace lumivo {

// A text a person reads, in the language in use; English when that language lacks it. The
// literal is also what scripts/catalog.py takes into the catalog, so pass literals only.
std::string tr(std::string_view english);
// The form of `singular`/`plural` for `count` that the language's plural rules choose.
std::string trPlural(std::string_view singular, std::string_view plural, unsigned long long count);
// Marks a literal for the catalog where it is stored before it is shown (tables of labels);
// the place that shows it passes it through tr().
constexpr std::string_view translatable(std::string_view english) { return english; }

// The text with each {name} replaced by its value; an unknown name stays as it is.
using Placeholders = std::initializer_list<std::pair<std::string_view, std::string_view>>;
std::string fill(std::string_view text, Placeholders values);

// Accented, longer and bracketed texts that show what a long translation does to a layout;
// chosen only by the setting, never offered.
inline constexpr std::string_view kPseudoLanguage = "qps-ploc";

// The language tr() uses: one of catalog::languages. Set on the UI thread when the setting or
// Windows' language changes; read from any thread.
const catalog::Language& languageInUse();
void useLanguage(const catalog::Language& language);
// The language with this code, or nullptr.
const catalog::Language* shippedLanguage(std::string_view code);

}  // namespace lumivo
