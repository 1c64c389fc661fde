#include "data_files.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace lumivo::testing {

namespace {

using nlohmann::ordered_json;

const std::vector<std::string> kSettingsKeys = {
    "interval_seconds",
    "timed_minutes",
    "start_with_windows",
    "hotkey_enabled",
    "sound_enabled",
    "task_minutes",
    "custom_sound_path",
    "onboarding_seen",
    "battery_auto_off_enabled",
    "battery_threshold_percent",
    "still_on_reminder_hours",
    "pomodoro_enabled",
    "pomodoro_focus_minutes",
    "pomodoro_break_minutes",
    "theme_mode",
    "ui_density",
    "lock_behavior",
    "nudge_only_when_idle",
    "start_hidden",
    "rule_schedule_enabled",
    "rule_schedule_days",
    "rule_schedule_from",
    "rule_schedule_to",
    "rule_apps_enabled",
    "rule_apps",
    "rule_activity_enabled",
    "rule_activity_network_kbps",
    "rule_activity_cpu_percent",
    "rule_activity_quiet_minutes",
    "rules_only_on_ac",
    "hidden_reminders",
    "keep_display_on",
    "show_change_notice",
    "lid_close_behavior",
    "language",
};
const std::vector<std::string> kRecordKeys = {"started_at", "ended_at", "minutes"};

// A file that cannot be opened gives an empty text, which readObject then reports as 0 bytes.
std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ordered_json keeps the keys as the file has them; the plain json type would sort them and hide a
// changed order.
std::vector<std::string> keysOf(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// The file as one JSON object; a file cut short, or with anything after its end, is not one.
::testing::AssertionResult readObject(const std::filesystem::path& file, ordered_json& object) {
    const std::string text = textOf(file);
    // With exceptions switched off, a syntax error comes back as a discarded value and becomes a
    // readable failure.
    object = ordered_json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        return ::testing::AssertionFailure() << file.filename().string() << " is not one whole "
                                             << "JSON object (" << text.size() << " bytes)";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult settingsFileHolds(const std::filesystem::path& file,
                                             const AppSettings& expected) {
    ordered_json settings;
    if (auto read = readObject(file, settings); !read) return read;
    if (keysOf(settings) != kSettingsKeys) {
        return ::testing::AssertionFailure() << "settings keys: " << settings.dump();
    }
    if (settings != expected.toJson()) {
        return ::testing::AssertionFailure()
               << "settings file " << settings.dump() << " != " << expected.toJson().dump();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult historyFileHolds(const std::filesystem::path& file,
                                            const std::vector<SessionRecord>& expected) {
    ordered_json history;
    if (auto read = readObject(file, history); !read) return read;
    // The keys are checked first because operator[] on this non-const object would insert a
    // missing "sessions" as null.
    if (keysOf(history) != std::vector<std::string>{"sessions"} ||
        !history["sessions"].is_array()) {
        return ::testing::AssertionFailure() << "history without a \"sessions\" array";
    }
    const ordered_json& records = history["sessions"];
    // Equal counts are what makes expected[i] valid in the loop below.
    if (records.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << "history file holds " << records.size() << " records, memory " << expected.size();
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::vector<std::string> keys = kRecordKeys;
        // "source" must come last, and only in a record whose session has one; elsewhere its
        // presence is a failure.
        if (expected[i].source) keys.push_back("source");
        if (!records[i].is_object() || keysOf(records[i]) != keys ||
            records[i] != expected[i].toJson()) {
            return ::testing::AssertionFailure()
                   << "record " << i << " on disk " << records[i].dump() << " != in memory "
                   << expected[i].toJson().dump();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace lumivo::testing
