/*
 * Applies the chosen language once at construction, without emitting `changed`, and then chooses
 * again on each signal from the settings.
 */
#include "core/i18n/language_in_use.h"

#include <utility>

#include "core/i18n/language_choice.h"
#include "core/i18n/translation.h"
#include "core/services/settings_service.h"

namespace lumivo {

LanguageInUse::LanguageInUse(const SettingsService& settings,
                             std::vector<std::string> windowsLanguages)
    : _settings(settings), _windowsLanguages(std::move(windowsLanguages)) {
    useLanguage(chosenLanguage(_settings.settings.language, _windowsLanguages));
    _listening = _settings.changed.connect([this] { _choose(); });
}

void LanguageInUse::_choose() {
    const catalog::Language& chosen = chosenLanguage(_settings.settings.language, _windowsLanguages);
    // Both refer into catalog::languages, so equal addresses mean the same language and listeners
    // are not disturbed.
    if (&chosen == &languageInUse()) return;
    // Set before the signal, so that listeners calling tr() already get the new language.
    useLanguage(chosen);
    changed.emit();
}

}  // namespace lumivo
