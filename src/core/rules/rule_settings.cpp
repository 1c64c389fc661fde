#include "core/rules/rule_settings.h"

#include <algorithm>
#include <array>

namespace lumivo {

namespace {

constexpr std::array<const char*, 7> kWeekdayNames{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

bool isTwoDigitNumber(const std::string& text, std::size_t at, int max) {
    const char high = text[at];
    const char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return false;
    return (high - '0') * 10 + (low - '0') <= max;
}

bool areKnownDistinctDays(const std::vector<std::string>& days) {
    std::array<bool, 7> seen{};
    for (const std::string& day : days) {
        const int weekday = weekdayNamed(day);
        if (weekday < 0 || seen[weekday]) return false;
        seen[weekday] = true;
    }
    return true;
}

template <class Field>
void keepIf(bool valid, Field& field, const Field& fallback) {
    if (!valid) field = fallback;
}

}  // namespace

int minuteOfDayFrom(const std::string& text) {
    if (text.size() != 5 || text[2] != ':') return -1;
    if (!isTwoDigitNumber(text, 0, 23) || !isTwoDigitNumber(text, 3, 59)) return -1;
    return ((text[0] - '0') * 10 + (text[1] - '0')) * 60 + (text[3] - '0') * 10 + (text[4] - '0');
}

int weekdayNamed(const std::string& name) {
    const auto found = std::find(kWeekdayNames.begin(), kWeekdayNames.end(), name);
    return found == kWeekdayNames.end() ? -1 : static_cast<int>(found - kWeekdayNames.begin());
}

const char* weekdayName(int weekday) { return kWeekdayNames.at(static_cast<std::size_t>(weekday)); }

void keepRuleSettingsInRange(RuleSettings& s) {
    const RuleSettings defaults;
    keepIf(areKnownDistinctDays(s.scheduleDays), s.scheduleDays, defaults.scheduleDays);
    keepIf(minuteOfDayFrom(s.scheduleFrom) >= 0, s.scheduleFrom, defaults.scheduleFrom);
    keepIf(minuteOfDayFrom(s.scheduleTo) >= 0, s.scheduleTo, defaults.scheduleTo);
    keepIf(s.networkKilobytesPerSecond >= 0 &&
               s.networkKilobytesPerSecond <= RuleSettings::kMaxNetworkKilobytesPerSecond,
           s.networkKilobytesPerSecond, defaults.networkKilobytesPerSecond);
    keepIf(s.cpuPercent >= 0 && s.cpuPercent <= 100, s.cpuPercent, defaults.cpuPercent);
    keepIf(s.quietMinutes >= 0 && s.quietMinutes <= RuleSettings::kMaxQuietMinutes, s.quietMinutes,
           defaults.quietMinutes);
}

}  // namespace lumivo
