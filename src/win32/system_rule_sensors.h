#pragma once

#include "core/ports/rule_sensors.h"

namespace lumivo::win32 {

// What the rules look at, read from Windows each time they ask: a process snapshot, the
// network adapters' counters, the processor times and the power line.
class SystemRuleSensors final : public RuleSensors {
public:
    std::vector<std::string> runningProcessNames() override;
    ActivityCounters activityCounters() override;
    bool onAcPower() override;
};

}  // namespace lumivo::win32
