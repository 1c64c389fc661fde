#pragma once

#include "core/ports/clock.h"

namespace lumivo::testing {

class ManualClock final : public Clock {
public:
    // A fixed, ordinary instant so that every run formats the same local times.
    explicit ManualClock(TimePoint start = TimePoint{std::chrono::seconds{1'741'000'000}})
        : _now(start) {}
    TimePoint now() const override { return _now; }
    void set(TimePoint t) { _now = t; }
    void advance(std::chrono::system_clock::duration d) { _now += d; }

private:
    TimePoint _now;
};

}  // namespace lumivo::testing
