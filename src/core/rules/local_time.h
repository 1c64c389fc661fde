#pragma once

#include <optional>

#include "core/ports/clock.h"

namespace lumivo {

// A wall-clock reading as the schedule sees it.
struct LocalTime {
    int weekday = 0;      // Monday = 0 … Sunday = 6
    int minuteOfDay = 0;  // 0 … 1439

    bool operator==(const LocalTime&) const = default;
};

// The local time of an instant in the system's time zone (daylight saving time included); none
// when the platform cannot express it.
std::optional<LocalTime> localTimeOf(TimePoint instant);

}  // namespace lumivo
