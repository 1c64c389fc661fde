#include "settings_service.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "core/atomic_file.h"
#include "core/file_system.h"
#include "core/path_text.h"
#include "core/platform/user_folders.h"
#include "core/services/json_values.h"

namespace lumivo {

namespace {

void createFolder(const Path& folder, const char* what) {
    std::error_code error;
    files::createDirectories(folder, error);
    if (error) {
        throw std::system_error(
            error, std::string("Cannot create the ") + what + " \"" + pathText(folder) + "\"");
    }
}

// The settings in the file, or none when the file cannot be read, decoded or used.
std::optional<AppSettings> readSettings(const Path& file) {
    try {
        return AppSettings::fromJson(decodeJsonText(readFile(file)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Path dataFolder() {
    const auto profile = platform::userProfileFolder();
    const Path base = profile ? *profile : platform::applicationSupportFolder();
    return base / "AppData" / "Roaming" / "Lumivo";
}

}  // namespace

Path SettingsService::appDataDir() {
    const Path folder = dataFolder();
    createFolder(folder, "data folder");
    return folder;
}

std::string SettingsService::storedLanguage() {
    try {
        const auto stored = readSettings(dataFolder() / "settings.json");
        return stored ? stored->language : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

void SettingsService::load() {
    _file = appDataDir() / "settings.json";

    std::error_code error;
    // A file whose existence cannot even be checked is treated as there but unreadable: it is
    // left alone rather than replaced by defaults.
    if (!files::exists(*_file, error) && !error) {
        settings = AppSettings{};
        save();
        return;
    }

    settings = readSettings(*_file).value_or(AppSettings{});
    if (settings.pomodoroEnabled) {
        settings.pomodoroEnabled = false;
        save();
    }
}

void SettingsService::save() {
    if (!_file) throw std::logic_error("SettingsService::save() called before load()");
    createFolder(_file->parent_path(), "settings folder");
    writeFileAtomically(*_file, encodeJsonText(settings.toJson()));
    changed.emit();
}

}  // namespace lumivo
