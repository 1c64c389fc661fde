#pragma once

#include "core/ports/clock.h"
#include "core/services/analytics_service.h"

namespace lumivo::testing {

// The one history the suites of the real window share, as the program has one: on the system
// clock, and in the test profile's data folder once loaded.
inline AnalyticsService& sharedHistory() {
    static const SystemClock clock;
    static AnalyticsService history(clock);
    return history;
}

}  // namespace lumivo::testing
