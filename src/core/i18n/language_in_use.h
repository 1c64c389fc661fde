#pragma once

#include <string>
#include <vector>

#include "core/signal.h"

namespace lumivo {

class SettingsService;

// Keeps the language that tr() speaks the one the settings and Windows choose: set when made,
// and again, at once, whenever the `language` setting changes. Windows' display language changes
// only at sign-in, so its list is read once.
class LanguageInUse {
public:
    // `windowsLanguages`: Windows' preferred UI languages, best first ("de-AT").
    LanguageInUse(const SettingsService& settings, std::vector<std::string> windowsLanguages);

    // The language in use changed: every text shown must be made again.
    Signal<> changed;

private:
    void _choose();

    const SettingsService& _settings;
    std::vector<std::string> _windowsLanguages;
    Connection _listening;
};

}  // namespace lumivo
