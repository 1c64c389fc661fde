#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivo {

// One network interface's byte counter: received + sent since the interface came up.
struct InterfaceOctets {
    std::uint64_t id = 0;  // stays the same while the interface exists
    std::uint64_t octets = 0;
};

// Processor time of all processors together since the system started.
struct CpuTimes {
    std::uint64_t idle = 0;
    std::uint64_t total = 0;  // idle included
};

// Cumulative counters at one instant; the rates come from two of them.
struct ActivityCounters {
    std::chrono::milliseconds uptime{};  // a clock that changing the time of day does not move
    std::vector<InterfaceOctets> interfaces{};
    std::optional<CpuTimes> cpu{};
};

// What the rules look at in the system. Each call reads the system afresh and throws
// std::runtime_error when the system refuses.
class RuleSensors {
public:
    virtual ~RuleSensors() = default;
    virtual std::vector<std::string> runningProcessNames() = 0;
    virtual ActivityCounters activityCounters() = 0;
    // True when the system cannot tell, so that "only on AC power" never blocks a desktop PC.
    virtual bool onAcPower() = 0;
};

}  // namespace lumivo
