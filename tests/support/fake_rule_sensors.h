#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/ports/rule_sensors.h"

namespace lumivo::testing {

// A system whose programs, counters and power line the test sets; it counts what was read.
class FakeRuleSensors final : public RuleSensors {
public:
    std::vector<std::string> runningProcessNames() override {
        ++processReads;
        if (fail) throw std::runtime_error("snapshot refused");
        return processes;
    }
    ActivityCounters activityCounters() override {
        ++counterReads;
        if (fail) throw std::runtime_error("counters refused");
        return counters;
    }
    bool onAcPower() override {
        ++powerReads;
        return onAc;
    }

    std::vector<std::string> processes;
    ActivityCounters counters;
    bool onAc = true;
    bool fail = false;
    int processReads = 0;
    int counterReads = 0;
    int powerReads = 0;
};

}  // namespace lumivo::testing
