#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivo {

// What starts a session by itself: a weekly schedule, programs that run, a busy PC. Stored as
// settings keys of their own after the added ones; each key that is unreadable or out of its
// range takes its own default.
struct RuleSettings {
    bool scheduleEnabled = false;  // "rule_schedule_enabled"
    // "rule_schedule_days": three-letter English day names, "mon" … "sun".
    std::vector<std::string> scheduleDays{"mon", "tue", "wed", "thu", "fri"};
    std::string scheduleFrom = "09:00";  // "rule_schedule_from": local "HH:MM"
    std::string scheduleTo = "17:00";    // "rule_schedule_to": earlier than from = next day
    bool appsEnabled = false;            // "rule_apps_enabled"
    std::vector<std::string> apps{};     // "rule_apps": program names such as "obs64.exe"
    bool activityEnabled = false;        // "rule_activity_enabled"
    std::int64_t networkKilobytesPerSecond = 100;  // "rule_activity_network_kbps": 0 = not watched
    std::int64_t cpuPercent = 30;                  // "rule_activity_cpu_percent": 0 = not watched
    std::int64_t quietMinutes = 5;                 // "rule_activity_quiet_minutes"
    bool onlyOnAc = false;                         // "rules_only_on_ac"

    static constexpr std::int64_t kMaxNetworkKilobytesPerSecond = 10'000'000;
    static constexpr std::int64_t kMaxQuietMinutes = 1440;

    bool anyEnabled() const { return scheduleEnabled || appsEnabled || activityEnabled; }

    bool operator==(const RuleSettings&) const = default;
};

// The rule keys in the file's order, for reading and writing alike.
template <class Settings, class Visit>
void forEachRuleField(Settings& s, Visit&& visit) {
    visit("rule_schedule_enabled", s.scheduleEnabled);
    visit("rule_schedule_days", s.scheduleDays);
    visit("rule_schedule_from", s.scheduleFrom);
    visit("rule_schedule_to", s.scheduleTo);
    visit("rule_apps_enabled", s.appsEnabled);
    visit("rule_apps", s.apps);
    visit("rule_activity_enabled", s.activityEnabled);
    visit("rule_activity_network_kbps", s.networkKilobytesPerSecond);
    visit("rule_activity_cpu_percent", s.cpuPercent);
    visit("rule_activity_quiet_minutes", s.quietMinutes);
    visit("rules_only_on_ac", s.onlyOnAc);
}

// Puts each field that is out of its range or choices back to its default, alone. The schedule's
// days keep each day they name once, as "mon" … "sun", whatever the case they were read in.
void keepRuleSettingsInRange(RuleSettings& settings);

// "HH:MM" (two digits each, 00:00 … 23:59) as minutes after midnight; -1 for anything else.
int minuteOfDayFrom(const std::string& text);

// What the user typed for a time of day, as the settings keep it: "9", "9:5", "09:05" and
// " 9:05 " all give "09:05"; none when it is no time of day.
std::optional<std::string> typedTimeOfDay(const std::string& typed);

// A typed, comma-separated list of program names, each trimmed, empty ones dropped.
std::vector<std::string> typedProgramList(const std::string& typed);
// The list as it is shown for typing: "obs64.exe, vlc.exe".
std::string programListText(const std::vector<std::string>& programs);

// Monday = 0 … Sunday = 6 for "mon" … "sun" in any case; -1 for anything else.
int weekdayNamed(const std::string& name);
const char* weekdayName(int weekday);

}  // namespace lumivo
