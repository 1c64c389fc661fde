/*
 * Turns typed text into values fit to store: the text is parsed, a fallback replaces what is no
 * number, and the limits apply last. The fallback is limited too, so a current value out of range
 * is also pulled in.
 */
#include "core/page_fields.h"

#include <algorithm>
#include <charconv>

namespace lumivo {

std::optional<std::int64_t> parseFieldNumber(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The stop check refuses trailing text such as "12a". A minus sign does parse, so "-5" reaches
    // the callers as -5 and their lower bound raises it.
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

std::int64_t nudgeSecondsFrom(std::string_view text, NudgeIntervalRange allowed) {
    // With 30..60 allowed, "abc" becomes 20 and then 30. clamp requires min not to exceed max.
    return std::clamp<std::int64_t>(parseFieldNumber(text).value_or(20), allowed.min, allowed.max);
}

std::int64_t autoOffMinutesFrom(std::string_view text) {
    return std::max<std::int64_t>(parseFieldNumber(text).value_or(0), 0);
}

std::int64_t taskMinutesFrom(std::string_view text) {
    return std::clamp<std::int64_t>(parseFieldNumber(text).value_or(25), 1, 1440);
}

std::int64_t batteryThresholdFrom(std::string_view text, std::int64_t current) {
    return std::clamp<std::int64_t>(parseFieldNumber(text).value_or(current), 5, 50);
}

std::int64_t stillOnHoursFrom(std::string_view text, std::int64_t current) {
    return std::clamp<std::int64_t>(parseFieldNumber(text).value_or(current), 0, 24);
}

}  // namespace lumivo
