#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "core/rules/rule_settings.h"

namespace lumivo {

// The program's one settings record. Every field has its default here; the store checks no
// ranges (the page clamps what the user types before it writes a field).
struct AppSettings {
    std::int64_t intervalSeconds = 20;          // "interval_seconds": seconds between nudges
    std::int64_t timedMinutes = 0;              // "timed_minutes": auto-off, 0 = until turned off
    bool startWithWindows = false;              // "start_with_windows"
    bool hotkeyEnabled = true;                  // "hotkey_enabled"
    bool soundEnabled = true;                   // "sound_enabled": play the timer sound
    std::int64_t taskMinutes = 25;              // "task_minutes": last task timer length
    std::string customSoundPath{};              // "custom_sound_path": empty = none
    bool onboardingSeen = false;                // "onboarding_seen"
    bool batteryAutoOffEnabled = false;         // "battery_auto_off_enabled"
    std::int64_t batteryThresholdPercent = 15;  // "battery_threshold_percent"
    std::int64_t stillOnReminderHours = 4;      // "still_on_reminder_hours": 0 = never
    bool pomodoroEnabled = false;               // "pomodoro_enabled": stored only, forced off
    std::int64_t pomodoroFocusMinutes = 25;     // "pomodoro_focus_minutes": stored only
    std::int64_t pomodoroBreakMinutes = 5;      // "pomodoro_break_minutes": stored only
    std::string themeMode = "dark";             // "theme_mode": "light" or anything else = dark
    std::string uiDensity = "compact";          // "ui_density": stored only

    // Keys added after the first sixteen: each one that is unreadable or out of its choices
    // takes its own default and leaves the rest of the record alone.
    std::string lockBehavior = "keep_awake";  // "lock_behavior": "keep_awake", "pause" or "end"
    bool nudgeOnlyWhenIdle = false;           // "nudge_only_when_idle"
    bool startHidden = false;                 // "start_hidden": Start with Windows adds --tray
    RuleSettings rules{};                     // "rule_…" keys: sessions that start by themselves
    bool hiddenReminders = true;  // "hidden_reminders": reminders reach the tray while hidden
    bool keepDisplayOn = true;     // "keep_display_on": off, only the system is kept awake
    bool showChangeNotice = true;  // "show_change_notice": a hidden change of state shows a card
    // "lid_close_behavior": "windows", "end" or "keep_running_on_ac"
    std::string lidCloseBehavior = "windows";
    std::string language;  // "language": a shipped language's code; "" follows Windows

    // Key by key: an absent key or null keeps the default; a number gives an integer field its
    // integer part; a text field takes a string, or any other value in its JSON text form.
    // Throws UnreadableJson when `object` is not an object or an integer or boolean field of the
    // first sixteen holds a value of another type: the record as a whole cannot be read then.
    static AppSettings fromJson(const nlohmann::ordered_json& object);

    // Every key, always in the same order: the first sixteen, then the added ones.
    nlohmann::ordered_json toJson() const;

    bool operator==(const AppSettings&) const = default;
};

}  // namespace lumivo
