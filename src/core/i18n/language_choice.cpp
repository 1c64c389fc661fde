/*
 * Picks the catalog language for a setting and an ordered list of preferences, with the first
 * catalog entry as the last resort. The result refers into catalog::languages, so its address
 * identifies it.
 */
#include "core/i18n/language_choice.h"

#include <algorithm>
#include <cctype>

#include "core/i18n/translation.h"

namespace lumivo {

namespace {

bool sameCode(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

const catalog::Language* languageNamed(std::string_view code) {
    for (const catalog::Language& language : catalog::languages) {
        if (sameCode(language.code, code)) return &language;
    }
    return nullptr;
}

}  // namespace

const catalog::Language& chosenLanguage(std::string_view setting,
                                        std::span<const std::string> windowsLanguages) {
    // An empty setting, or a code the catalog lacks, leaves the choice to the list below.
    if (const catalog::Language* named = setting.empty() ? nullptr : shippedLanguage(setting))
        return *named;
    for (const std::string& preferred : windowsLanguages) {
        if (const catalog::Language* exact = languageNamed(preferred)) return *exact;
        // Without a hyphen the whole code stays. The base is tried before the next preference: for
        // "de-AT", "fr", a catalog with "de" but no "de-AT" gives "de".
        const std::string_view base = std::string_view(preferred).substr(0, preferred.find('-'));
        if (const catalog::Language* general = languageNamed(base)) return *general;
    }
    return catalog::languages.front();
}

}  // namespace lumivo
