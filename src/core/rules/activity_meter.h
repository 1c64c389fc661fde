#pragma once

#include <optional>

#include "core/ports/rule_sensors.h"
#include "core/rules/rule_evaluation.h"

namespace lumivo {

// Turns cumulative counters into rates over the interval between two readings.
class ActivityMeter {
public:
    // The rates since the previous reading; none for the first reading, or when no time passed.
    std::optional<ActivityRates> add(ActivityCounters counters);
    // Forgets the previous reading.
    void reset() { _previous.reset(); }

private:
    std::optional<ActivityCounters> _previous;
};

}  // namespace lumivo
