#pragma once

#include <chrono>

#include "core/ports/clock.h"

namespace lumivo::testing {

// The system's clock, which a test can move on as a sleeping PC sees it move on: timers did not
// run, the time did pass.
class SleepingClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now() + _slept; }
    void sleepFor(std::chrono::system_clock::duration d) { _slept += d; }

private:
    std::chrono::system_clock::duration _slept{};
};

}  // namespace lumivo::testing
