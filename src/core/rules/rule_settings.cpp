/*
 * Checks and normalises rule settings, and converts between typed text, stored text and the
 * numbers the rules work with. Times of day go through one strict parser: typed input is padded to
 * five characters and then passed to it, and the range check uses it to accept or reject stored
 * times. Weekday names and indexes both come from one table, Monday first. The functions share no
 * mutable state and can be called in any order.
 */
#include "core/rules/rule_settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace lumivo {

namespace {

constexpr std::array<const char*, 7> kWeekdayNames{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

// Reads two characters without a bounds check, so the caller must have checked the length first.
bool isTwoDigitNumber(const std::string& text, std::size_t at, int max) {
    const char high = text[at];
    const char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return false;
    return (high - '0') * 10 + (low - '0') <= max;
}

// A day named in another case reads as that day, and one named twice counts once; a name no day
// has costs only itself, not the days named beside it.
std::vector<std::string> knownDistinctDays(const std::vector<std::string>& days) {
    std::vector<std::string> known;
    std::array<bool, 7> seen{};
    for (const std::string& day : days) {
        const int weekday = weekdayNamed(day);
        if (weekday < 0 || seen[weekday]) continue;
        seen[weekday] = true;
        // Stores the table's spelling, because the schedule evaluation compares day names exactly:
        // "Mon" left as it was would never match.
        known.emplace_back(weekdayName(weekday));
    }
    return known;
}

// Giving both end iterators makes a difference in length a mismatch, so "monday" is not "mon".
bool equalWithoutCase(const std::string& a, const char* b) {
    return std::equal(
        a.begin(), a.end(), b, b + std::char_traits<char>::length(b),
        [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

template <class Field>
void keepIf(bool valid, Field& field, const Field& fallback) {
    if (!valid) field = fallback;
}

}  // namespace

// The length test comes first because the later checks index fixed positions. "09:30" gives 9 * 60
// + 30 = 570.
int minuteOfDayFrom(const std::string& text) {
    if (text.size() != 5 || text[2] != ':') return -1;
    if (!isTwoDigitNumber(text, 0, 23) || !isTwoDigitNumber(text, 3, 59)) return -1;
    return ((text[0] - '0') * 10 + (text[1] - '0')) * 60 + (text[3] - '0') * 10 + (text[4] - '0');
}

std::optional<std::string> typedTimeOfDay(const std::string& typed) {
    const auto first = typed.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const std::string text = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    const auto colon = text.find(':');
    const std::string hours = text.substr(0, colon);
    // Without a colon the whole text is the hour, so "9" becomes "09:00"; "9:" leaves the minutes
    // empty and is refused.
    const std::string minutes = colon == std::string::npos ? "0" : text.substr(colon + 1);
    const auto isNumber = [](const std::string& part) {
        return !part.empty() && part.size() <= 2 &&
               part.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!isNumber(hours) || !isNumber(minutes)) return std::nullopt;
    const std::string padded = (hours.size() == 1 ? "0" : "") + hours + ":" +
                               (minutes.size() == 1 ? "0" : "") + minutes;
    // Padding fixes only the shape; this rejects values out of range, such as "24:00".
    if (minuteOfDayFrom(padded) < 0) return std::nullopt;
    return padded;
}

std::vector<std::string> typedProgramList(const std::string& typed) {
    std::vector<std::string> programs;
    std::size_t start = 0;
    while (start <= typed.size()) {
        // Without the clamp, a last item with no comma after it would give npos, and adding one
        // would wrap to zero and restart the loop endlessly.
        const auto comma = std::min(typed.find(',', start), typed.size());
        const std::string item = typed.substr(start, comma - start);
        const auto first = item.find_first_not_of(" \t");
        if (first != std::string::npos) {
            programs.push_back(item.substr(first, item.find_last_not_of(" \t") - first + 1));
        }
        start = comma + 1;
    }
    return programs;
}

std::string programListText(const std::vector<std::string>& programs) {
    std::string text;
    for (const std::string& program : programs) text += (text.empty() ? "" : ", ") + program;
    return text;
}

int weekdayNamed(const std::string& name) {
    const auto found =
        std::find_if(kWeekdayNames.begin(), kWeekdayNames.end(),
                     [&name](const char* day) { return equalWithoutCase(name, day); });
    return found == kWeekdayNames.end() ? -1 : static_cast<int>(found - kWeekdayNames.begin());
}

// An index outside 0 to 6 throws std::out_of_range; -1 does too, as the cast makes it huge.
const char* weekdayName(int weekday) { return kWeekdayNames.at(static_cast<std::size_t>(weekday)); }

void keepRuleSettingsInRange(RuleSettings& s) {
    const RuleSettings defaults;
    // An empty list stays empty rather than returning to the default days, so the schedule then
    // holds on no day.
    s.scheduleDays = knownDistinctDays(s.scheduleDays);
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
