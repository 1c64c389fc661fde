#pragma once

#include "core/ports/clock.h"

namespace lumivo::testing {

class ManualClock final : public Clock {
public:
    // A fixed, ordinary instant so that every run formats the same local times.
    explicit ManualClock(TimePoint start = TimePoint{std::chrono::seconds{1'741'000'000}})
        : now_(start) {}
    TimePoint now() const override { return now_; }
    void set(TimePoint t) { now_ = t; }
    void advance(std::chrono::system_clock::duration d) { now_ += d; }

private:
    TimePoint now_;
};

}  // namespace lumivo::testing
