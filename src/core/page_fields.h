#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/policy/effective_policies.h"

namespace lumivo {

// A field's text as a decimal integer; none when it is empty, holds anything but digits, or is
// too large for 64 bits.
std::optional<std::int64_t> parseFieldNumber(std::string_view text);

// What the page stores from its numeric fields. The fields keep whatever was typed; only these
// values reach the settings.
// Not a number: 20; then within allowed (5..120 unless an organisation narrows it).
std::int64_t nudgeSecondsFrom(std::string_view text, NudgeIntervalRange allowed = {});
std::int64_t autoOffMinutesFrom(std::string_view text);  // not a number or negative: 0
std::int64_t taskMinutesFrom(std::string_view text);     // not a number: 25; then 1..1440
std::int64_t batteryThresholdFrom(std::string_view text, std::int64_t current);  // 5..50
std::int64_t stillOnHoursFrom(std::string_view text, std::int64_t current);      // 0..24

}  // namespace lumivo
