#include "app_settings.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/i18n/translation.h"
#include "core/services/json_values.h"

namespace lumivo {

namespace {

using nlohmann::ordered_json;

// The file's keys in the file's order, in one place for reading and writing.
template <class Settings, class Visit>
void forEachField(Settings& s, Visit&& visit) {
    visit("interval_seconds", s.intervalSeconds);
    visit("timed_minutes", s.timedMinutes);
    visit("start_with_windows", s.startWithWindows);
    visit("hotkey_enabled", s.hotkeyEnabled);
    visit("sound_enabled", s.soundEnabled);
    visit("task_minutes", s.taskMinutes);
    visit("custom_sound_path", s.customSoundPath);
    visit("onboarding_seen", s.onboardingSeen);
    visit("battery_auto_off_enabled", s.batteryAutoOffEnabled);
    visit("battery_threshold_percent", s.batteryThresholdPercent);
    visit("still_on_reminder_hours", s.stillOnReminderHours);
    visit("pomodoro_enabled", s.pomodoroEnabled);
    visit("pomodoro_focus_minutes", s.pomodoroFocusMinutes);
    visit("pomodoro_break_minutes", s.pomodoroBreakMinutes);
    visit("theme_mode", s.themeMode);
    visit("ui_density", s.uiDensity);
}

// Appended after the first sixteen, in the order they were added.
template <class Settings, class Visit>
void forEachAddedField(Settings& s, Visit&& visit) {
    visit("lock_behavior", s.lockBehavior);
    visit("nudge_only_when_idle", s.nudgeOnlyWhenIdle);
    visit("start_hidden", s.startHidden);
    forEachRuleField(s.rules, visit);
    visit("hidden_reminders", s.hiddenReminders);
    visit("keep_display_on", s.keepDisplayOn);
    visit("show_change_notice", s.showChangeNotice);
    visit("lid_close_behavior", s.lidCloseBehavior);
    visit("language", s.language);
}

// Case counts: "Pause" is not known, and fromJson then falls back to "keep_awake".
bool isKnownLockBehavior(const std::string& value) {
    return value == "keep_awake" || value == "pause" || value == "end";
}

bool isKnownLidCloseBehavior(const std::string& value) {
    return value == "windows" || value == "end" || value == "keep_running_on_ac";
}

void readField(const ordered_json& value, const char* key, std::int64_t& field) {
    field = integerPartOf(value, key);
}

void readField(const ordered_json& value, const char* key, bool& field) {
    if (!value.is_boolean()) throwUnreadable(key, "is not a boolean");
    field = value.get<bool>();
}

void readField(const ordered_json& value, const char* key, std::string& field) {
    field = textFormOf(value, key);
}

void readField(const ordered_json& value, const char* key, std::vector<std::string>& field) {
    if (!value.is_array()) throwUnreadable(key, "is not a list");
    std::vector<std::string> items;
    for (const auto& item : value) {
        if (!item.is_string()) throwUnreadable(key, "holds something other than text");
        items.push_back(item.get<std::string>());
    }
    // Reached only when every item was text, so a list with one bad item leaves the field as it
    // was instead of half replaced.
    field = std::move(items);
}

}  // namespace

AppSettings AppSettings::fromJson(const ordered_json& object) {
    if (!object.is_object()) throw UnreadableJson("the settings are not a JSON object");
    AppSettings settings;
    forEachField(settings, [&object](const char* key, auto& field) {
        const auto found = object.find(key);
        if (found != object.end() && !found->is_null()) readField(*found, key, field);
    });
    forEachAddedField(settings, [&object](const char* key, auto& field) {
        const auto found = object.find(key);
        if (found == object.end()) return;
        try {
            readField(*found, key, field);
        } catch (const UnreadableJson&) {
            // The field keeps its default.
        }
    });
    if (!isKnownLockBehavior(settings.lockBehavior))
        settings.lockBehavior = AppSettings{}.lockBehavior;
    if (!isKnownLidCloseBehavior(settings.lidCloseBehavior))
        settings.lidCloseBehavior = AppSettings{}.lidCloseBehavior;
    if (!settings.language.empty() && !shippedLanguage(settings.language))
        settings.language = AppSettings{}.language;
    keepRuleSettingsInRange(settings.rules);
    return settings;
}

ordered_json AppSettings::toJson() const {
    ordered_json object = ordered_json::object();
    // ordered_json keeps keys in the order of their first assignment, so the order of these two
    // walks is the order in the file.
    const auto write = [&object](const char* key, const auto& field) { object[key] = field; };
    forEachField(*this, write);
    forEachAddedField(*this, write);
    return object;
}

}  // namespace lumivo
