#pragma once

namespace lumivo::testing {

// "settings.json" exactly as a first run writes it: every default, in order, no final newline.
constexpr const char* kDefaultSettingsFile = R"({
  "interval_seconds": 20,
  "timed_minutes": 0,
  "start_with_windows": false,
  "hotkey_enabled": true,
  "sound_enabled": true,
  "task_minutes": 25,
  "custom_sound_path": "",
  "onboarding_seen": false,
  "battery_auto_off_enabled": false,
  "battery_threshold_percent": 15,
  "still_on_reminder_hours": 4,
  "pomodoro_enabled": false,
  "pomodoro_focus_minutes": 25,
  "pomodoro_break_minutes": 5,
  "theme_mode": "dark",
  "ui_density": "compact",
  "lock_behavior": "keep_awake",
  "nudge_only_when_idle": false,
  "start_hidden": false,
  "rule_schedule_enabled": false,
  "rule_schedule_days": [
    "mon",
    "tue",
    "wed",
    "thu",
    "fri"
  ],
  "rule_schedule_from": "09:00",
  "rule_schedule_to": "17:00",
  "rule_apps_enabled": false,
  "rule_apps": [],
  "rule_activity_enabled": false,
  "rule_activity_network_kbps": 100,
  "rule_activity_cpu_percent": 30,
  "rule_activity_quiet_minutes": 5,
  "rules_only_on_ac": false,
  "hidden_reminders": true,
  "keep_display_on": true,
  "show_change_notice": true,
  "lid_close_behavior": "windows",
  "language": ""
})";

}  // namespace lumivo::testing
