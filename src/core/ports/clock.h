#pragma once

#include <chrono>

namespace lumivo {

using TimePoint = std::chrono::system_clock::time_point;

// Wall-clock time as a port, so that tests can run hours of sessions in microseconds.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace lumivo
