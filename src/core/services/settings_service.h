#pragma once

#include <optional>
#include <string>

#include "core/path.h"
#include "core/services/app_settings.h"
#include "core/signal.h"

namespace lumivo {

// Owns the settings record and its file "settings.json" in the per-user data folder, and finds
// (and creates) that folder for the whole program. Every caller changes fields of `settings` in
// place and then calls save(), which tells everyone listening to `changed`.
class SettingsService {
public:
    SettingsService() = default;

    AppSettings settings;

    // Reads "settings.json", or creates it with the defaults when there is none. A file that
    // cannot be read or decoded leaves all defaults in memory and the file untouched until the
    // next save(). A "pomodoro_enabled" that reads true is turned off and saved at once.
    // Throws when the data folder cannot be found or created, or a needed save fails.
    void load();

    // Writes `settings` to the file, atomically, and then emits `changed`. Throws
    // std::logic_error before load(), and std::system_error naming the file or folder when it
    // cannot be written; a failed save announces nothing.
    void save();

    // The settings were changed and saved. Listening changes no setting, so it needs no more
    // than a const service.
    mutable Signal<> changed;

    // The "language" the settings file holds, read without loading (or creating) anything: for a
    // start that only passes a command on and speaks before the settings are loaded. "" when
    // there is none or it cannot be read.
    static std::string storedLanguage();

    // The per-user data folder: USERPROFILE\AppData\Roaming\Lumivo, or the same three names below
    // the platform's application-support folder when USERPROFILE is not set. Created with its
    // parents when missing; throws std::system_error naming the folder when that fails.
    static Path appDataDir();

private:
    std::optional<Path> _file;
};

}  // namespace lumivo
